/*
 * Tracks who blocks whom. Each blocker heads a singly linked list threaded through its blockees'
 * nextBlockee_, and each blockee points back through blocker_. SetBlocker pushes onto the head of
 * that list, and RemoveBlockee unlinks an item and calls OnUnblock. Destruction and UnblockAll
 * unlink without calling it.
 */
#include "sim/KAMOBlocker.h"

KAMOBlocker::~KAMOBlocker() {
  if (blocker_) {
    KAMOBlocker* blocker = blocker_;
    // Walking pointers to links lets the head and a middle entry be unlinked by the same
    // assignment.
    for (KAMOBlocker** link = &blocker->firstBlockee_; *link; link = &(*link)->nextBlockee_) {
      if (*link == this) {
        *link = nextBlockee_;
        break;
      }
    }
    blocker_ = nullptr;
  }
  UnblockAll();
}

void KAMOBlocker::SetBlocker(KAMOBlocker* blocker) {
  if (blocker_ == blocker) return;
  if (blocker_) blocker_->RemoveBlockee(*this);
  if (!blocker) return;
  blocker_ = blocker;
  nextBlockee_ = blocker->firstBlockee_;
  blocker->firstBlockee_ = this;
}

void KAMOBlocker::ClearBlocker() {
  if (blocker_) blocker_->RemoveBlockee(*this);
}

void KAMOBlocker::RemoveBlockee(KAMOBlocker& item) {
  for (KAMOBlocker** link = &firstBlockee_; *link; link = &(*link)->nextBlockee_) {
    if (*link != &item) continue;
    *link = item.nextBlockee_;
    item.blocker_ = nullptr;
    item.nextBlockee_ = nullptr;
    item.OnUnblock();
    return;
  }
}

void KAMOBlocker::UnblockAll() {
  for (KAMOBlocker* item = firstBlockee_; item;) {
    KAMOBlocker* next = item->nextBlockee_;
    item->blocker_ = nullptr;
    item->nextBlockee_ = nullptr;
    item = next;
  }
  firstBlockee_ = nullptr;
}
