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
class KAMODeck;
class KAMODeckRemapper;
class KAMOGrid;
class KAMOGfxDevice;
class KAMOScissorRect;
class KAMOViewport;
class KAMOShader;
class KAMOTestFlatShader;
class KAMOGfxState;

// What a render table can hold until props and layers exist: a renderable
// that records every Render call in a log shared by all of them (its name,
// in call order) and, once given a rectangle, draws it as a quad of its
// colour (or textured, image row 0 at the top, tinted by the colour) in
// window pixels of the frame buffer being rendered (y down). Each draw is one
// draw call. Given a text instead, it draws the text's glyphs through the
// glyph drawer, the pen starting at the rectangle's top left on the
// baseline, each glyph's coverage as the brightness of the colour.
//
//   local r = KAMOTestRenderable.new()
//   r:setName("a"); r:setRect(0, 0, 32, 32); r:setColor(1, 0, 0, 1)
//   KAMOTestRenderable.takeRenderLog() --> { "a", ... } since the last take
//
// Until props and layers exist it also draws a deck item the way a prop
// will: at a location, under a viewport's projection (the whole frame
// buffer as a y-up unit square without one), with the deck's draw state and
// its colour as the pen, clipped to a scissor rect when given one.
//   r:setDeck(deck, index, remapper); r:setLoc(x, y); r:setScl(x, y)
//   r:setViewport(viewport)
//   r:setGrid(grid) --> draws every cell of the grid through the deck instead
//   r:getDeckBounds() --> the item's bounds, xMin, yMin, zMin, xMax, yMax, zMax
// A draw function set with setOnDraw runs in the render the same way, after
// KAMODraw.bind and with its colour as the pen: scripts draw with KAMODraw.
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
  void DrawDeck();
  void RunOnDraw();
  void ApplyDeckView(KAMOGfxDevice& device);
  static void WriteRect(KAMOGfxDevice& device, float x0, float y0, float x1, float y1);

  static int _getDeckBounds(lua_State* L);
  static int _getDeckOverallBounds(lua_State* L);
  static int _getRenderCount(lua_State* L);
  static int _isInsideDeck(lua_State* L);
  static int _getShaderAge(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setDeck(lua_State* L);
  static int _setGrid(lua_State* L);
  static int _setOnDraw(lua_State* L);
  static int _setLoc(lua_State* L);
  static int _setScl(lua_State* L);
  static int _setScissorRect(lua_State* L);
  static int _setViewport(lua_State* L);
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
  KAMORetainedPtr<KAMODeck> deck_;
  KAMORetainedPtr<KAMOGrid> grid_;  // drawn whole through the deck when set
  KAMORetainedPtr<KAMODeckRemapper> remapper_;
  KAMORetainedPtr<KAMOViewport> viewport_;
  KAMORetainedPtr<KAMOScissorRect> scissorRect_;
  KAMOLuaOwnerRef onDraw_;
  uint32_t index_ = 1;
  float locX_ = 0.0f;
  float locY_ = 0.0f;
  float sclX_ = 1.0f;
  float sclY_ = 1.0f;
};
