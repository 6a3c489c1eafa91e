#pragma once

#include "gfx/KAMOGfxResource.h"
#include "util/RKColorVec.h"
#include "util/RKMatrix4.h"

// A GL program. The device keeps one current and hands it the transforms and
// the pen colour whenever they change; the program kinds fill in the uniforms.
class KAMOShader : public KAMOGfxResource {
 public:
  virtual void UpdateTransformUniforms(const RKMatrix4& /*world*/, const RKMatrix4& /*view*/,
                                       const RKMatrix4& /*proj*/) {}
  virtual void UpdatePenColorUniform(float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
};
