#pragma once

#include "script/KAMOLuaObject.h"

// A member pointer of an engine object to another bound object, kept alive
// through its owner: setting a new object acquires it as the owner's member
// and releases the old one.
template <typename T>
class KAMORetainedPtr {
 public:
  KAMORetainedPtr() = default;
  KAMORetainedPtr(const KAMORetainedPtr&) = delete;
  KAMORetainedPtr& operator=(const KAMORetainedPtr&) = delete;

  void Set(KAMOLuaObject& owner, T* object) {
    if (object == object_) return;
    if (object) owner.AcquireMember(object);
    if (object_) owner.ReleaseMember(object_);
    object_ = object;
  }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};
