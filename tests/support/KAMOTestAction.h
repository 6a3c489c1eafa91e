#pragma once

#include "sim/KAMOAction.h"

// An action whose update scripts can watch: it counts its updates and starts
// and fires EVENT_TEST_UPDATE with the step it was given.
class KAMOTestAction : public KAMOAction {
  KAMO_LUA_FACTORY_CLASS(KAMOTestAction)

 public:
  static constexpr uint32_t EVENT_TEST_UPDATE = 10;  // listener(self, step)

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 protected:
  void OnStart() override { ++starts_; }
  void OnUpdate(float step) override;

 private:
  static int _blockOn(lua_State* L);
  static int _getStartCount(lua_State* L);
  static int _getUpdateCount(lua_State* L);
  static int _isBlocked(lua_State* L);
  static int _unblock(lua_State* L);

  uint32_t starts_ = 0;
  uint32_t updates_ = 0;
};
