#include "script/KAMOObject.h"

void KAMOObject::RetainObject() { OnRetain(++retainCount_); }

// Releasing an object that nobody retains does nothing.
void KAMOObject::ReleaseObject() {
  if (retainCount_ == 0) return;
  OnRelease(--retainCount_);
}

void KAMOObject::OnRelease(uint32_t retainCount) {
  if (retainCount == 0) delete this;
}
