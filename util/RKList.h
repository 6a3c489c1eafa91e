#pragma once

#include <cstdint>

template <typename T>
class RKList;

// A link embedded in a listed object; data usually points to that object.
template <typename T>
struct RKListLink {
  T data{};
  RKListLink* prev = nullptr;
  RKListLink* next = nullptr;
  RKList<T>* list = nullptr;
};

// An intrusive doubly linked list; no operation allocates.
template <typename T>
class RKList {
 public:
  using Link = RKListLink<T>;

  // Appends the link; a link already in a list (this one included) moves.
  void PushBack(Link& link) {
    if (link.list) link.list->Remove(link);
    link.next = nullptr;
    link.prev = tail_;
    if (tail_) {
      tail_->next = &link;
    } else {
      head_ = &link;
    }
    tail_ = &link;
    link.list = this;
    ++count_;
  }

  // Does nothing when the link belongs to another list or to none.
  void Remove(Link& link) {
    if (link.list != this) return;
    if (link.next) {
      link.next->prev = link.prev;
    } else {
      tail_ = link.prev;
    }
    if (link.prev) {
      link.prev->next = link.next;
    } else {
      head_ = link.next;
    }
    link.prev = link.next = nullptr;
    link.list = nullptr;
    --count_;
  }

  void Clear() {
    for (Link* link = head_; link;) {
      Link* next = link->next;
      link->prev = link->next = nullptr;
      link->list = nullptr;
      link = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

  Link* Head() const { return head_; }
  Link* Tail() const { return tail_; }
  uint32_t Count() const { return count_; }

 private:
  Link* head_ = nullptr;
  Link* tail_ = nullptr;
  uint32_t count_ = 0;
};
