#pragma once

#include <cstdint>

#include "script/RTTIBase.h"

// A reference-counted engine object. Native holders retain and release it;
// what happens when the count falls is up to the class (OnRelease).
class KAMOObject : public virtual RTTIBase {
 public:
  KAMOObject() = default;
  KAMOObject(const KAMOObject&) = delete;
  KAMOObject& operator=(const KAMOObject&) = delete;
  ~KAMOObject() override = default;

  void RetainObject();
  void ReleaseObject();
  uint32_t GetRetainCount() const { return retainCount_; }

 protected:
  // Called after every release with the new count; deletes the object at 0.
  virtual void OnRelease(uint32_t retainCount);
  virtual void OnRetain(uint32_t) {}

 private:
  uint32_t retainCount_ = 0;
};
