#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/KAMOGfxResource.h"
#include "gfx/KAMORenderable.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKColorVec.h"
#include "util/RKMetaRect.h"

class KAMOFont;
class KAMOGfxDevice;
class KAMOShader;
class KAMOTestFlatShader;
class KAMOGfxState;

// The plainest thing a render table holds, for tests of the render itself:
// a renderable that records every Render call in a log shared by all of them
// (its name, in call order) and, once given a rectangle, draws it as a quad
// of its colour (or textured, image row 0 at the top, tinted by the colour) in
// window pixels of the frame buffer being rendered (y down). Each draw is one
// draw call. Given a text instead, it draws the text's glyphs through the
// glyph drawer, the pen starting at the rectangle's top left on the
// baseline, each glyph's coverage as the brightness of the colour.
//
//   local r = KAMOTestRenderable.new()
//   r:setName("a"); r:setRect(0, 0, 32, 32); r:setColor(1, 0, 0, 1)
//   KAMOTestRenderable.takeRenderLog() --> { "a", ... } since the last take
// A function set with setOnDraw runs in each render after the rectangle:
// a script called while the frame is drawn, for tests of how the render
// copes with script errors.
class KAMOTestRenderable : public KAMORenderable {
  KAMO_LUA_FACTORY_CLASS(KAMOTestRenderable)

 public:
  KAMOTestRenderable();
  ~KAMOTestRenderable() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void Render() override;

 private:
  void DrawQuad();
  void DrawText(KAMOGfxDevice& device);
  void RunOnDraw();
  static void WriteRect(KAMOGfxDevice& device, float x0, float y0, float x1, float y1);

  static int _getRenderCount(lua_State* L);
  static int _getShaderAge(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setOnDraw(lua_State* L);
  static int _setName(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setShader(lua_State* L);
  static int _setText(lua_State* L);
  static int _setTexture(lua_State* L);
  static int _takeRenderLog(lua_State* L);

  static inline std::vector<std::string> renderLog_;
  std::string name_;
  uint32_t renderCount_ = 0;
  bool hasRect_ = false;
  RKMetaRect<float> rect_{0.0f, 0.0f, 0.0f, 0.0f};
  RKColorVec color_{1.0f, 1.0f, 1.0f, 1.0f};
  std::unique_ptr<KAMOTestFlatShader> flatShader_;
  std::unique_ptr<KAMOTestFlatShader> texturedShader_;
  std::unique_ptr<KAMOTestFlatShader> coverageShader_;
  KAMORetainedPtr<KAMOGfxState> texture_;
  KAMORetainedPtr<KAMOShader> shader_;
  KAMORetainedPtr<KAMOFont> font_;
  float textSize_ = 0.0f;
  std::string text_;
  KAMOLuaOwnerRef onDraw_;
};
