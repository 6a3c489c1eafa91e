#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKAffine3x4.h"
#include "util/RKBox.h"
#include "util/RKMetaVec.h"

class KAMODeckRemapper;
class KAMOGfxState;
class KAMOQuadBrush;
class KAMOShader;

// What a deck hands its user to bind before drawing: the shader and the
// texture (or multi-texture). The setters keep the current value for a null,
// so a prop can lay its own over the deck's.
struct KAMODeckGfxState {
  KAMOGfxState* shader = nullptr;
  KAMOGfxState* texture = nullptr;
  void SetShader(KAMOGfxState* s) {
    if (s) shader = s;
  }
  void SetTexture(KAMOGfxState* t) {
    if (t) texture = t;
  }
};

// The base of every drawable content: items addressed by a 32-bit index word
// (bit 31 hidden, bit 30 y flip, bit 29 x flip, bits 0-27 the item counted
// from 1; bit 28 means nothing). Users draw and bound items through Draw,
// DrawAt and GetBounds, which remap the index, skip hidden items and fold the
// flips into the scales; subclasses only draw and bound plain item numbers.
class KAMODeck : public virtual KAMOLuaObject {
 public:
  static constexpr uint32_t HIDDEN_BIT = 0x80000000u;
  static constexpr uint32_t FLIP_Y_BIT = 0x40000000u;
  static constexpr uint32_t FLIP_X_BIT = 0x20000000u;
  static constexpr uint32_t FLIP_BITS = FLIP_X_BIT | FLIP_Y_BIT;
  static constexpr uint32_t ITEM_MASK = 0x0FFFFFFFu;

  // Decks take transforms by script argument, but transforms live above
  // them: the scene installs the reader at start-up. It brings the transform
  // at index up to date and copies its local-to-world matrix; false (with a
  // bad-cast message for a foreign object) when the value is no transform.
  using TransformReader = bool (*)(KAMOLuaState& state, int index, RKAffine3x4& out);
  static void SetTransformReader(TransformReader reader) { transformReader_ = reader; }
  static bool ReadTransform(KAMOLuaState& state, int index, RKAffine3x4& out);

  KAMODeck() = default;
  ~KAMODeck() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void Draw(uint32_t index, KAMODeckRemapper* remapper);
  void DrawAt(uint32_t index, KAMODeckRemapper* remapper, float xOff, float yOff, float zOff, float xScale,
              float yScale, float zScale);
  RKBox GetBounds(uint32_t index, KAMODeckRemapper* remapper);
  // Contains every item in every flip: symmetric about the origin. Cached
  // until SetBoundsDirty.
  const RKBox& GetOverallBounds();
  void SetBoundsDirty() { boundsDirty_ = true; }

  virtual RKBox CalcOverallBounds() = 0;
  virtual void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale);
  virtual RKBox GetItemBounds(uint32_t item) = 0;
  virtual bool Inside(uint32_t index, KAMODeckRemapper* remapper, const RKMetaVec3D<float>& point);
  virtual void GetDrawState(KAMODeckGfxState& state);
  // Whether this deck only supplies bounds to other decks (setBoundsDeck
  // takes no other kind).
  virtual bool IsBoundsSupplier() const { return false; }
  // The one quad every item draws, as DrawItem draws it after
  // KAMOQuadBrush::PrepareDevice with only the flips for scales, or null
  // when items differ. Drawers of many items (particles) then write the
  // quads straight into the batch.
  virtual const KAMOQuadBrush* GetSoleQuad() { return nullptr; }

  void SetBoundsDeck(KAMODeck* deck) { boundsDeck_.Set(*this, deck); }
  void SetShader(KAMOShader* shader);
  void SetTexture(KAMOGfxState* texture);
  KAMODeck* GetBoundsDeck() const { return boundsDeck_.Get(); }
  KAMOShader* GetShader() const { return shader_.Get(); }
  KAMOGfxState* GetTexture() const { return texture_.Get(); }
  uint32_t GetQueryMask() const { return queryMask_; }
  uint32_t GetDefaultShaderId() const { return defaultShaderId_; }

  // The item an index names after the remapper, or 0 for none (hidden or
  // item 0); the flips stay in the returned word.
  static uint32_t Resolve(uint32_t index, KAMODeckRemapper* remapper);
  // Item n of an array of count elements: (n - 1) mod count, unsigned.
  static uint32_t ElementOf(uint32_t item, uint32_t count) { return (item - 1u) % count; }

 protected:
  void SetQueryMask(uint32_t mask) { queryMask_ = mask; }
  void SetDefaultShaderId(uint32_t id) { defaultShaderId_ = id; }

 private:
  static int _getOverallBounds(lua_State* L);
  static int _inside(lua_State* L);
  static int _setBoundsDeck(lua_State* L);
  static int _setShader(lua_State* L);
  static int _setTexture(lua_State* L);

  static inline TransformReader transformReader_ = nullptr;

  KAMORetainedPtr<KAMODeck> boundsDeck_;
  KAMORetainedPtr<KAMOShader> shader_;
  KAMORetainedPtr<KAMOGfxState> texture_;
  uint32_t queryMask_ = 0xFFFFFFFFu;
  uint32_t defaultShaderId_ = 0;
  RKBox overallBounds_{};
  bool boundsDirty_ = true;
};
