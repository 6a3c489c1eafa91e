// The test renderable: the plainest thing a render table holds, for the
// tests of the render manager and of how a render copes with script errors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/KAMORenderable.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "util/RKColorVec.h"
#include "util/RKMetaRect.h"

class KAMOGfxDevice;
class KAMOTestFlatShader;

// A renderable that records every Render call in a log shared by all of them
// (its name, in call order) and, once given a rectangle, draws it as a quad
// of its colour in window pixels of the frame buffer being rendered (y down),
// one draw call each. Games draw through props in layers; the tests of
// drawing do too.
//
//   local r = KAMOTestRenderable.new()
//   r:setName("a"); r:setRect(0, 0, 32, 32); r:setColor(1, 0, 0, 1)
//   KAMOTestRenderable.takeRenderLog() --> { "a", ... } since the last take
// A function set with setOnDraw runs in each render after the rectangle:
// a script called while the frame is drawn.
class KAMOTestRenderable : public KAMORenderable {
  KAMO_LUA_FACTORY_CLASS(KAMOTestRenderable)

 public:
  KAMOTestRenderable();
  ~KAMOTestRenderable() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void Render() override;

  uint32_t GetRenderCount() const { return renderCount_; }
  // The frames since its shader was last bound; false before its first draw.
  bool GetShaderAge(uint32_t& age) const;
  void SetColor(const RKColorVec& color) { color_ = color; }
  void SetName(std::string name) { name_ = std::move(name); }
  void SetRect(const RKMetaRect<float>& rect);
  // The function at index of the script stack, or none.
  void SetOnDraw(KAMOLuaState& state, int index);
  // The names rendered since the last take, in order.
  static std::vector<std::string> TakeRenderLog();

 private:
  void DrawQuad();
  void RunOnDraw();

  static int _getRenderCount(lua_State* L);
  static int _getShaderAge(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setOnDraw(lua_State* L);
  static int _setName(lua_State* L);
  static int _setRect(lua_State* L);
  static int _takeRenderLog(lua_State* L);

  static inline std::vector<std::string> renderLog_;
  std::string name_;
  uint32_t renderCount_ = 0;
  bool hasRect_ = false;
  RKMetaRect<float> rect_{0.0f, 0.0f, 0.0f, 0.0f};
  RKColorVec color_{1.0f, 1.0f, 1.0f, 1.0f};
  std::unique_ptr<KAMOTestFlatShader> shader_;
  KAMOLuaOwnerRef onDraw_;
};
