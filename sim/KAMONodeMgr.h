#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/RTTIBase.h"

class KAMONode;

// The per-context update list of nodes, kept in dependency order, and the
// once-per-step pass over it. Scripts never see it.
class KAMONodeMgr : public KAMOGlobalClass<KAMONodeMgr, RTTIBase> {
 public:
  ~KAMONodeMgr() override;
  const char* ClassName() const override { return "KAMONodeMgr"; }

  // Recomputes every scheduled node in list order, then empties the list.
  void Update();

  void PushBack(KAMONode* node);
  void Remove(KAMONode* node);
  void InsertBefore(KAMONode* anchor, KAMONode* node);
  void InsertAfter(KAMONode* anchor, KAMONode* node);
  KAMONode* Head() const { return head_; }
  // The pass that the list belongs to; a node listed in another is idle.
  uint64_t GetPass() const { return pass_; }

 private:
  // Empties the list and opens the next pass, which leaves every node idle.
  void Release();
  // Passes are numbered across managers, so no node of one context is ever
  // taken for listed in another's.
  static uint64_t NextPass();

  KAMONode* head_ = nullptr;
  KAMONode* tail_ = nullptr;
  uint64_t pass_ = NextPass();
};
