#pragma once

#include "scene/KAMOTransform.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"

// A rectangle placed in the scene like any transform, to which a prop clips
// its drawing: its corners go through its own local-to-world matrix and the
// device's world-to-window matrix, and their window bounding box, clipped by
// the parent scissor rect's, becomes the device's scissor rectangle. A
// rotated one clips to the bounding box of its turned rectangle.
class KAMOScissorRect : public KAMOTransform {
  KAMO_LUA_FACTORY_CLASS(KAMOScissorRect)

 public:
  KAMOScissorRect() { mRect.Init(0.0f, 0.0f, 0.0f, 0.0f); }
  ~KAMOScissorRect() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // The window rectangle through the given world-to-window matrix, as the
  // last node updates left the matrices.
  RKMetaRect<float> GetScissorRect(const RKMatrix4& worldToWnd) const;
  // Stored as given, not ordered.
  void SetRect(float x0, float y0, float x1, float y1) { mRect.Init(x0, y0, x1, y1); }
  const RKMetaRect<float>& GetRect() const { return mRect; }
  // False (logged, nothing changed) when the parent is this rect or clips
  // to it already: the clip walk up the parents would never end.
  bool SetParentRect(KAMOScissorRect* parent);
  KAMOScissorRect* GetParentRect() const { return mScissorRect.Get(); }

 private:
  static int _getRect(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setScissorRect(lua_State* L);

  RKMetaRect<float> mRect;
  KAMORetainedPtr<KAMOScissorRect> mScissorRect;
};
