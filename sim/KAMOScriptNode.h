#pragma once

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"
#include "sim/KAMONode.h"
#include "util/RKLeanArray.h"

// A node for scripts: a chosen number of float attributes (read and write,
// addressed by index alone) and a callback run at each recomputation.
class KAMOScriptNode : public KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOScriptNode)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;
  // That many attributes, all 0.
  void ReserveAttrs(uint32_t count);

 protected:
  void OnRecompute() override;

 private:
  static int _reserveAttrs(lua_State* L);
  static int _setCallback(lua_State* L);

  KAMOLuaOwnerRef callback_;
  RKLeanArray<float> attributes_;
};
