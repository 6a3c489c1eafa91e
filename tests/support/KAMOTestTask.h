#pragma once

#include <string>

#include "data/KAMOTask.h"

// A task whose run scripts control: it can wait on a named gate until the
// script opens it, publish as latent, and call a script function when it
// publishes. The class functions open gates and wait, without sleeping, for
// workers to finish tasks.
class KAMOTestTask : public KAMOTask {
  KAMO_LUA_FACTORY_CLASS(KAMOTestTask)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void Execute() override;
  void Publish() override;

 private:
  static int _closeGates(lua_State* L);
  static int _openGate(lua_State* L);
  static int _waitAtGate(lua_State* L);
  static int _waitForFinished(lua_State* L);
  static int _start(lua_State* L);
  static int _wasCancelled(lua_State* L);

  std::string gate_;
  KAMOLuaOwnerRef callback_;
  bool cancelled_ = false;
};
