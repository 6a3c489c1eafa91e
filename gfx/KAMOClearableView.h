#pragma once

#include <cstdint>

#include "script/KAMOLuaObject.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKColorVec.h"

// What a clear colour can follow: a colour node (of the scene), whose final
// colour is read again at every clear.
class KAMOColorSource {
 public:
  virtual ~KAMOColorSource() = default;
  virtual void GetFinalColor(RKColorVec& out) const = 0;
};

// The part of a render target that clears: the base of frame buffers and of
// layers, which clear their viewport the same way. A new view clears its
// colour to transparent black and leaves depth alone. Scripts meet it only
// through its subclasses, which register its methods with their own.
class KAMOClearableView : public virtual KAMOLuaObject {
 public:
  // The bits of rglClear.
  enum ClearFlag : uint32_t { CLEAR_COLOR = 1, CLEAR_DEPTH = 2 };

  ~KAMOClearableView() override;

  // setClearColor and setClearDepth.
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Clears the bound target: colour (the node's final colour, or the packed
  // clear colour) and depth, as the flags say.
  void ClearSurface();

  uint32_t GetClearFlags() const { return clearFlags_; }
  void SetClearFlags(uint32_t flags) { clearFlags_ = flags; }
  void SetClearDepth(bool clear);
  // Packed RGBA, red in the low byte; used while no colour node is set.
  uint32_t GetClearColor() const { return clearColor_; }
  // The packed colour, and colour clearing on.
  void SetClearColor(uint32_t packedRGBA);
  // The node to follow (held as a member), or null for none. An object that
  // is no colour source is refused (false) and changes nothing.
  bool SetClearColorNode(KAMOLuaObject* node);
  KAMOLuaObject* GetClearColorNode() const { return clearColorNode_.Get(); }
  // The colour the next clear uses.
  RKColorVec GetEffectiveClearColor() const;

 private:
  static int _setClearColor(lua_State* L);
  static int _setClearDepth(lua_State* L);

  uint32_t clearFlags_ = CLEAR_COLOR;
  uint32_t clearColor_ = 0;
  KAMORetainedPtr<KAMOLuaObject> clearColorNode_;
  KAMOColorSource* clearColorSource_ = nullptr;
};
