#pragma once

#include "script/KAMOLuaObject.h"

// Anything a frame buffer's render table can draw: layers and props. Render
// draws the object through the graphics device's batching interface; the
// frame buffer flushes after its whole table, so a renderable need not.
// Frame buffers are not renderables: the render manager renders them from its
// buffer table.
class KAMORenderable : public virtual KAMOLuaObject {
 public:
  virtual void Render() = 0;
};
