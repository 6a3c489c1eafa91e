#pragma once

#include <cstdint>
#include <cstring>

// Root of every engine object: knows its class name and converts a pointer to
// any of its bases (virtual ones included).
class RTTIBase {
 public:
  virtual ~RTTIBase() = default;
  // The class's name; for script-visible classes, the name scripts see.
  virtual const char* ClassName() const { return "RTTIBase"; }

  // The object as a T, or null when T is not among its classes.
  template <typename T>
  static T* CastTo(RTTIBase* object);
  template <typename T>
  T* CastTo() {
    return CastTo<T>(this);
  }
};

// A cast through virtual bases is a search of the class graph, yet where it
// lands depends only on the object's dynamic class, which the vtable pointer
// of its RTTIBase part names (each stage of construction has one of its
// own). So the search runs once per class and target type; after that a cast,
// failed or not, is a compare and an add.
class RTTICastCache {
 public:
  template <typename T>
  static T* Cast(RTTIBase* object) {
    static thread_local RTTICastCache cache;
    const void* vtable;
    std::memcpy(&vtable, static_cast<const void*>(object), sizeof vtable);
    Entry& entry = cache.entries_[(reinterpret_cast<uintptr_t>(vtable) >> 4) % kEntries];
    if (entry.vtable != vtable) {
      T* found = dynamic_cast<T*>(object);
      entry.vtable = vtable;
      entry.offset = found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(object) : kFails;
      return found;
    }
    return entry.offset == kFails ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(object) + entry.offset);
  }

 private:
  static constexpr intptr_t kFails = INTPTR_MIN;
  static constexpr int kEntries = 8;
  struct Entry {
    const void* vtable = nullptr;
    intptr_t offset = 0;
  };
  Entry entries_[kEntries];
};

template <typename T>
T* RTTIBase::CastTo(RTTIBase* object) {
  return object ? RTTICastCache::Cast<T>(object) : nullptr;
}
