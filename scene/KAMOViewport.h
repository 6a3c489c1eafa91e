#pragma once

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

// The window rectangle a layer draws into (window units, y down) and the
// mapping of world units onto it: a scale per axis (world units across the
// rectangle; an axis left at 0 follows the other, keeping units square), an
// offset after projection in normalised units, and a rotation in degrees. It
// supplies the orthographic projection and the normalised-to-window matrix.
// It is no node: changes show at the next draw.
class KAMOViewport : public RKMetaRect<float>, public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOViewport)

 public:
  KAMOViewport();

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKMetaRect<float> GetRect() const { return *this; }
  void SetRect(float x0, float y0, float x1, float y1);
  // Each axis counts as set when its value is not 0.
  void SetScale(float x, float y);
  void SetOffset(float x, float y) { mOffset.Init(x, y); }
  void SetRotation(float degrees) { mRotation = degrees; }
  const RKMetaVec2D<float>& GetOffset() const { return mOffset; }
  float GetRotation() const { return mRotation; }

  float GetAspect() const;
  // Window units per world unit on each axis.
  RKMetaVec2D<float> GetScale() const;
  void GetNormToWndMtx(RKMatrix4& out) const;
  // View space to normalised coordinates, orthographic, and its inverse.
  void GetProjMtx(RKMatrix4& out) const;
  void GetInvProjMtx(RKMatrix4& out) const;
  // Window coordinates to world through a view matrix.
  void GetWndToWorldMtx(RKMatrix4& out, const RKMatrix4& view) const;

 private:
  float Width() const;
  float Height() const;
  // The rotation in radians through the single-precision value of pi / 180.
  float RotationRadians() const;

  static int _getAspect(lua_State* L);
  static int _getNormToWndMtx(lua_State* L);
  static int _getProjMtx(lua_State* L);
  static int _getRect(lua_State* L);
  static int _getScale(lua_State* L);
  static int _setOffset(lua_State* L);
  static int _setRotation(lua_State* L);
  static int _setScale(lua_State* L);
  static int _setSize(lua_State* L);

  bool mXScaleSet = true;
  bool mYScaleSet = true;
  RKMetaVec2D<float> mScale{1.0f, 1.0f};
  RKMetaVec2D<float> mOffset{0.0f, 0.0f};
  float mRotation = 0.0f;
};

// Pushes the sixteen elements of a matrix, by columns: the readers scripts use
// to see what a layer draws with.
int kamo_push_matrix(KAMOLuaState& state, const RKMatrix4& matrix);
