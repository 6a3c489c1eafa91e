#include "data/KAMOMath.h"

#include <ctime>

#include "util/RKHeap.h"

KAMOMath::KAMOMath() {
  sfmt_ = static_cast<RKSfmtState*>(rk_calloc(1, sizeof(RKSfmtState)));
  Seed(static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr))));
}

KAMOMath::~KAMOMath() { rk_free(sfmt_); }

void KAMOMath::Seed(uint32_t seed) {
  if (sfmt_) rk_sfmt_init_gen_rand(*sfmt_, seed);
}

uint32_t KAMOMath::NextWord() {
  if (!sfmt_) return 0;
  if (sfmt_->index >= RK_SFMT_N32) {
    rk_sfmt_gen_rand_all(*sfmt_);
    sfmt_->index = 0;
  }
  return sfmt_->state[sfmt_->index++];
}

double KAMOMath::NextInRange(double lo, double hi) {
  // Divides by 2^32 - 1, not 2^32, so that both ends can come out.
  double unit = NextWord() * (1.0 / 4294967295.0);
  return unit * (hi - lo) + lo;
}

void KAMOMath::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"randSFMT", &_randSFMT},
      {"seedSFMT", &_seedSFMT},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// randSFMT() in [0, 1], randSFMT(max) in [0, max], randSFMT(min, max) in
// [min, max]; arguments that are not numbers are passed over
int KAMOMath::_randSFMT(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOMath, "")
  double lo = 0.0;
  double hi = 1.0;
  if (state.HasType(1, LUA_TNUMBER)) {
    hi = state.GetDouble(1, hi);
    if (state.HasType(2, LUA_TNUMBER)) {
      lo = hi;
      hi = state.GetDouble(2, hi);
    }
  }
  state.PushDouble(self->NextInRange(lo, hi));
  return 1;
}

// seedSFMT(seed = 0): the same seed always gives the same sequence
int KAMOMath::_seedSFMT(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOMath, "")
  self->Seed(state.GetU32(1, 0));
  return 0;
}
