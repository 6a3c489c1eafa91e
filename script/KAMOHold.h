#pragma once

#include <utility>

#include "script/KAMOObject.h"

// Keeps an object retained for a scope and releases it however the scope is
// left: a script error that unwinds through native code must not leave a
// retain behind, or the object would never be deleted.
template <typename T>
class KAMOHold {
 public:
  explicit KAMOHold(T* object) : object_(object) {
    if (object_) object_->RetainObject();
  }
  ~KAMOHold() {
    if (object_) object_->ReleaseObject();
  }
  KAMOHold(const KAMOHold&) = delete;
  KAMOHold& operator=(const KAMOHold&) = delete;

  T* Get() const { return object_; }
  void Swap(KAMOHold& other) { std::swap(object_, other.object_); }

 private:
  T* object_;
};
