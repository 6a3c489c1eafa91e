#pragma once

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

 private:
  void Release();

  KAMONode* head_ = nullptr;
  KAMONode* tail_ = nullptr;
};
