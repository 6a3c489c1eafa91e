#include "sim/KAMONodeMgr.h"

#include <atomic>

#include "script/KAMOHold.h"
#include "sim/KAMONode.h"

KAMONodeMgr::~KAMONodeMgr() { Release(); }

void KAMONodeMgr::Update() {
  // However the pass is left (a script error may unwind through it), every
  // listed node goes idle and the list empties, so no node stays scheduled
  // outside the list.
  struct End {
    KAMONodeMgr* manager;
    ~End() { manager->Release(); }
  } end{this};
  for (KAMONode* node = head_; node;) {
    // Listeners run during the recomputation; keep the node alive until its
    // successor has been read.
    KAMOHold<KAMONode> hold(node);
    node->DepNodeUpdate(*this);
    // A pass closed during the update (a step run by a listener) has taken
    // the list with it.
    node = node->StateIn(*this) != KAMONode::STATE_IDLE ? node->next_ : nullptr;
  }
}

void KAMONodeMgr::Release() {
  head_ = tail_ = nullptr;
  pass_ = NextPass();
}

uint64_t KAMONodeMgr::NextPass() {
  static std::atomic<uint64_t> passes{0};
  return ++passes;
}

void KAMONodeMgr::PushBack(KAMONode* node) {
  node->next_ = nullptr;
  node->previous_ = tail_;
  if (tail_) {
    tail_->next_ = node;
  } else {
    head_ = node;
  }
  tail_ = node;
}

void KAMONodeMgr::Remove(KAMONode* node) {
  if (node->previous_) {
    node->previous_->next_ = node->next_;
  } else if (head_ == node) {
    head_ = node->next_;
  }
  if (node->next_) {
    node->next_->previous_ = node->previous_;
  } else if (tail_ == node) {
    tail_ = node->previous_;
  }
}

void KAMONodeMgr::InsertBefore(KAMONode* anchor, KAMONode* node) {
  node->next_ = anchor;
  node->previous_ = anchor->previous_;
  if (anchor->previous_) {
    anchor->previous_->next_ = node;
  } else {
    head_ = node;
  }
  anchor->previous_ = node;
}

void KAMONodeMgr::InsertAfter(KAMONode* anchor, KAMONode* node) {
  node->previous_ = anchor;
  node->next_ = anchor->next_;
  if (anchor->next_) {
    anchor->next_->previous_ = node;
  } else {
    tail_ = node;
  }
  anchor->next_ = node;
}
