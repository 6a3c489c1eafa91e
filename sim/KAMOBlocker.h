#pragma once

#include "script/KAMOLuaObject.h"

// Something that can block others and be blocked: a blocked item is skipped
// by its owner until it is released. Each blocker keeps a singly linked list
// of the items it blocks.
class KAMOBlocker : public virtual KAMOLuaObject {
 public:
  KAMOBlocker() = default;
  ~KAMOBlocker() override;

  bool IsBlocked() const { return blocker_ != nullptr; }
  KAMOBlocker* GetBlocker() const { return blocker_; }
  // Blocks this item by the blocker (null only unblocks); moving it from
  // another blocker unblocks it there first.
  void SetBlocker(KAMOBlocker* blocker);
  void ClearBlocker();
  // Takes the item out of this blocker's list and tells it (OnUnblock).
  void RemoveBlockee(KAMOBlocker& item);
  // Releases every blocked item silently, without OnUnblock.
  void UnblockAll();

 protected:
  virtual void OnUnblock() {}

 private:
  KAMOBlocker* blocker_ = nullptr;
  KAMOBlocker* firstBlockee_ = nullptr;
  KAMOBlocker* nextBlockee_ = nullptr;
};
