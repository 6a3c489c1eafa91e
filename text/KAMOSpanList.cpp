/*
 * Allocates first fit over a doubly linked list of heap spans, grows the covered range at its end,
 * and on Clear deletes every span, each taking its own cell list along through its unique_ptr.
 */
#include "text/KAMOSpanList.h"

KAMOSpan* KAMOSpanList::Alloc(uint32_t n) {
  if (n == 0) return nullptr;
  for (KAMOSpan* span = first_; span; span = span->next) {
    if (span->occupied || span->size < n) continue;
    // Split example: a free span at 8 of size 10, asked for 4, keeps base 8 size 4 and gains a
    // free span at 12 of size 6 right after it.
    if (span->size > n) {
      KAMOSpan* rest = new KAMOSpan;
      rest->base = span->base + n;
      rest->size = span->size - n;
      rest->previous = span;
      rest->next = span->next;
      if (span->next) {
        span->next->previous = rest;
      } else {
        last_ = rest;
      }
      span->next = rest;
      span->size = n;
    }
    span->occupied = true;
    return span;
  }
  return nullptr;
}

void KAMOSpanList::Expand(uint32_t total) {
  if (total <= total_) return;
  // A free tail is lengthened rather than followed by a second free span.
  if (last_ && !last_->occupied) {
    last_->size += total - total_;
  } else {
    KAMOSpan* span = new KAMOSpan;
    span->base = total_;
    span->size = total - total_;
    span->previous = last_;
    if (last_) {
      last_->next = span;
    } else {
      first_ = span;
    }
    last_ = span;
  }
  total_ = total;
}

void KAMOSpanList::Clear() {
  for (KAMOSpan* span = first_; span;) {
    KAMOSpan* next = span->next;
    delete span;
    span = next;
  }
  first_ = last_ = nullptr;
  total_ = 0;
}

uint32_t KAMOSpanList::GetLargestFree() const {
  uint32_t largest = 0;
  for (const KAMOSpan* span = first_; span; span = span->next) {
    if (!span->occupied && span->size > largest) largest = span->size;
  }
  return largest;
}
