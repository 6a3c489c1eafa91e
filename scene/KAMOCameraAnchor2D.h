#pragma once

#include <cstdint>

#include "sim/KAMONode.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

// A rectangle of the world that a camera fitter keeps in view. The rectangle
// is relative to a location that follows the translation (only) of a parent
// transform linked to INHERIT_LOC; without a parent it is in world units.
class KAMOCameraAnchor2D : public virtual KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOCameraAnchor2D)

 public:
  enum Attribute : uint32_t { INHERIT_LOC = 0 };

  KAMOCameraAnchor2D() = default;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // The rectangle in world units, ordered.
  void GetRect(RKMetaRect<float>& out) const;
  // Stored as given, in script order (xMin, yMin, xMax, yMax), unordered.
  void SetRect(float x0, float y0, float x1, float y1) { mRect.Init(x0, y0, x1, y1); }
  // Links the location to the parent's translation; null removes the link
  // and the anchor keeps the last location it took.
  void SetParent(KAMONode* parent);
  const RKMetaVec3D<float>& GetLoc() const { return mLoc; }

 protected:
  void OnRecompute() override;

 private:
  static int _setParent(lua_State* L);
  static int _setRect(lua_State* L);

  RKMetaRect<float> mRect{0.0f, 0.0f, 0.0f, 0.0f};
  RKMetaVec3D<float> mLoc{0.0f, 0.0f, 0.0f};
};
