#pragma once

// Root of every engine object: knows its class name and converts a pointer to
// any of its bases (virtual ones included).
class RTTIBase {
 public:
  virtual ~RTTIBase() = default;
  // The class's name; for script-visible classes, the name scripts see.
  virtual const char* ClassName() const { return "RTTIBase"; }

  // The object as a T, or null when T is not among its classes.
  template <typename T>
  static T* CastTo(RTTIBase* object) {
    return dynamic_cast<T*>(object);
  }
  template <typename T>
  T* CastTo() {
    return dynamic_cast<T*>(this);
  }
};
