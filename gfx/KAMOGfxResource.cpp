#include "gfx/KAMOGfxResource.h"

bool KAMOGfxResource::Bind() {
  if (resourceState_ == STATE_PENDING) resourceState_ = OnCreate() ? STATE_READY : STATE_ERROR;
  if (resourceState_ != STATE_READY) return false;
  OnBind();
  return true;
}
