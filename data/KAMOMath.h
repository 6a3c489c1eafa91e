#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"
#include "util/RKSfmt.h"

// A random number source for scripts of their own, apart from math.random:
// one SFMT-19937 generator per context, seeded from the clock at start-up.
// Called with a dot: KAMOMath.seedSFMT(seed), KAMOMath.randSFMT(min, max).
class KAMOMath : public KAMOGlobalClass<KAMOMath, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOMath)

 public:
  KAMOMath();
  ~KAMOMath() override;
  KAMOMath(const KAMOMath&) = delete;
  KAMOMath& operator=(const KAMOMath&) = delete;

  void RegisterClassTable(KAMOLuaState& state) override;

  void Seed(uint32_t seed);
  // The next 32-bit word of the generator.
  uint32_t NextWord();
  // A value in [lo, hi], both ends reachable (hi below lo mirrors the range).
  double NextInRange(double lo, double hi);

 private:
  static int _randSFMT(lua_State* L);
  static int _seedSFMT(lua_State* L);

  RKSfmtState* sfmt_ = nullptr;
};
