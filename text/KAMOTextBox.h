#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "scene/KAMOProp.h"
#include "sim/KAMOAction.h"
#include "text/KAMOTextLayout.h"
#include "text/KAMOTextStyleSet.h"
#include "util/RKMetaRect.h"

class KAMOAnimCurve;

// A prop that shows styled text inside a rectangular frame, one textured
// quad per glyph, and an action that, while running, reveals the laid-out
// glyphs one after another at a set speed. Text longer than the frame is
// shown a page at a time.
//
// Layout is lazy: whatever changes what the page shows only marks the box
// for layout, which runs at its next node update (or when a script asks for
// string bounds, or the reveal asks whether it is done). The string's markup
// selects named styles and colours (see KAMOTextStyleParser); highlights
// recolour ranges of the string over whatever style they are in.
class KAMOTextBox : public KAMOProp, public KAMOAction {
  KAMO_LUA_FACTORY_CLASS(KAMOTextBox)

 public:
  static constexpr uint32_t REVEAL_ALL = 0xFFFFFFFF;
  static constexpr float DEFAULT_SPEED = 24.0f;  // sprites per second

  KAMOTextBox();
  ~KAMOTextBox() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Prop slots.
  uint32_t GetModelBounds(RKBox& box) override;
  void Draw(int32_t subPrimID) override;
  void DrawDebug(int32_t subPrimID) override;

  // Action slot: done when detached, or once every sprite of the page shows.
  bool IsDone() override;

  // Lays the current page out when something changed since the last layout.
  void Layout();
  void Relayout();

  void SetString(const char* text, size_t length);
  // The style under the name (the empty name: the default style); none
  // removes the name. The markup is parsed again at the next layout.
  void SetStyle(const std::string& name, KAMOTextStyle* style);
  KAMOTextStyle* GetStyle(const std::string& name) { return styles_.GetStyle(name); }
  // The styles the markup of the text made (colour tags), once parsed.
  size_t GetAnonymousStyleCount() const { return styles_.GetAnonymousCount(); }
  // Not reordered: x0, y0, x1, y1 become x min, y min, x max, y max.
  void SetRect(float x0, float y0, float x1, float y1);
  const RKMetaRect<float>& GetRect() const { return layout_.mFrame; }
  void SetAlignment(uint32_t horizontal, uint32_t vertical);
  void SetLineSpacing(float spacing);
  // The next three wait for a layout that something else causes.
  void SetGlyphScale(float scale) { layout_.mGlyphScale = scale; }
  void SetWordBreak(uint32_t mode) { layout_.mWordBreak = mode; }
  void SetSnap(bool snap) { layout_.mSnap = snap; }
  void SetYFlip(bool flip);
  bool IsYFlip() const { return yFlip_; }

  // The following page (the first after the last), shown whole or hidden
  // for a spool.
  void NextPage(bool reveal);
  bool More() const { return layout_.mMore; }

  uint32_t GetReveal() const { return reveal_; }
  void SetReveal(uint32_t reveal);
  float GetSpeed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  // Reveals from the given sprite on while the action runs.
  void Spool(uint32_t reveal);

  // Byte ranges [base, top) of the string drawn in a colour (packed RGBA).
  void SetHighlight(uint32_t base, uint32_t top, uint32_t color);
  void ClearHighlight(uint32_t base, uint32_t top);
  void ClearHighlights();
  // Drops empty ranges and merges touching ranges of one colour.
  void CompactHighlights();
  void ApplyHighlights();

  // Releases every curve; the box then has count empty slots.
  void ReserveCurves(uint32_t count);
  // The curve into the slot (ignored outside the reserved slots).
  void SetCurve(uint32_t index, KAMOAnimCurve* curve);
  void ClearCurves() { ReserveCurves(0); }

  // The bounds of the glyphs of bytes [base, base + size) on the page; false
  // when none of them shows ink.
  bool GetStringBounds(uint32_t base, uint32_t size, RKMetaRect<float>& rect);

  const KAMOTextLayout& GetLayout() const { return layout_; }

 protected:
  void OnRecompute() override;
  void OnUpdate(float step) override;

 private:
  struct Highlight {
    uint32_t base;
    uint32_t top;  // exclusive
    uint32_t color;
  };

  void ReleaseCurves();
  void ApplyYFlip();

  static int _clearHighlights(lua_State* L);
  static int _getAlignment(lua_State* L);
  static int _getAnonymousStyleCount(lua_State* L);
  static int _getGlyphScale(lua_State* L);
  static int _getLineSpacing(lua_State* L);
  static int _getRect(lua_State* L);
  static int _getStringBounds(lua_State* L);
  static int _getStyle(lua_State* L);
  static int _more(lua_State* L);
  static int _nextPage(lua_State* L);
  static int _reserveCurves(lua_State* L);
  static int _revealAll(lua_State* L);
  static int _setAlignment(lua_State* L);
  static int _setCurve(lua_State* L);
  static int _setGlyphScale(lua_State* L);
  static int _setHighlight(lua_State* L);
  static int _setLineSpacing(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setReveal(lua_State* L);
  static int _setSnapToViewportScale(lua_State* L);
  static int _setSpeed(lua_State* L);
  static int _setString(lua_State* L);
  static int _setStyle(lua_State* L);
  static int _setWordBreak(lua_State* L);
  static int _setYFlip(lua_State* L);
  static int _spool(lua_State* L);

  KAMOTextLayout layout_;
  KAMOTextStyleSet styles_;
  std::list<Highlight> highlights_;     // ordered by base
  std::vector<KAMOAnimCurve*> curves_;  // slots, each empty or a retained member
  uint32_t reveal_ = REVEAL_ALL;        // sprites drawn
  float spool_ = 0.0f;
  float speed_ = DEFAULT_SPEED;
  bool needsLayout_ = false;
  bool yFlip_ = false;
};
