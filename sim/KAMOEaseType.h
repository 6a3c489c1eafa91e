#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// The ease-mode numbers on a class table of their own, for every eased
// operation of the engine (ease drivers, curve keys, particle scripts).
class KAMOEaseType : public KAMOGlobalClass<KAMOEaseType, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOEaseType)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
};
