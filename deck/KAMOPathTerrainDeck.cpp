/*
 * Keeps one mask and one float vector per deck index in two flat arrays: index i lives at mask
 * slot i-1 and at floats (i-1)*vectorSize up to i*vectorSize. Reserve sets both sizes and must run
 * before any entry can be set. Every accessor first checks HasIndex, whose unsigned subtraction
 * turns index 0 into the largest value, so 0 and anything past the deck size are both rejected.
 * The script methods read the index as argument 2, defaulting to 1, and never raise an error for a
 * bad index.
 */
#include "deck/KAMOPathTerrainDeck.h"

#include <algorithm>
#include <vector>

#include "script/KAMOLogMgr.h"

bool KAMOPathTerrainDeck::Reserve(uint32_t deckSize, uint32_t vectorSize) {
  // Emptied before any check, so a refused request leaves an empty deck rather than the old
  // contents.
  masks_.Clear();
  vectors_.Clear();
  deckSize_ = 0;
  vectorSize_ = 0;
  // The product is taken in 64 bits so it cannot wrap before the test; for example 65536 entries
  // of 65536 floats is 2^32 floats, far above the limit, and is refused.
  const uint64_t floats = static_cast<uint64_t>(deckSize) * vectorSize;
  const char* refusal = nullptr;
  if (floats > UINT32_MAX / sizeof(float) || deckSize > UINT32_MAX / sizeof(uint32_t)) {
    refusal = "more than a 32-bit byte count";
  } else {
    masks_.Init(deckSize);
    vectors_.Init(static_cast<uint32_t>(floats));
    // A size short of the request is treated as a failed allocation.
    if (masks_.Size() != deckSize || vectors_.Size() != floats) refusal = "out of memory";
  }
  if (refusal) {
    masks_.Clear();
    vectors_.Clear();
    kamo_log(nullptr, KAMOPathTerrainDeck_ReserveRefused_FFS, static_cast<double>(deckSize),
             static_cast<double>(vectorSize), refusal);
    return false;
  }
  // With all mask bits set, a new entry meets any nonzero finder mask.
  std::fill(masks_.begin(), masks_.end(), 0xFFFFFFFFu);
  std::fill(vectors_.begin(), vectors_.end(), 0.0f);
  deckSize_ = deckSize;
  vectorSize_ = vectorSize;
  return true;
}

const float* KAMOPathTerrainDeck::GetTerrainVec(uint32_t index) const {
  // A deck reserved with vector size 0 gives null even for a valid index.
  if (!HasIndex(index) || vectorSize_ == 0) return nullptr;
  // HasIndex keeps index-1 below the deck size, so the offset stays inside the floats Reserve
  // allocated.
  return vectors_.Data() + static_cast<size_t>(index - 1u) * vectorSize_;
}

bool KAMOPathTerrainDeck::SetMask(uint32_t index, uint32_t mask) {
  if (!HasIndex(index)) return false;
  masks_[index - 1u] = mask;
  return true;
}

bool KAMOPathTerrainDeck::SetTerrainVec(uint32_t index, const float* values, uint32_t count) {
  if (!HasIndex(index)) return false;
  float* vec = vectors_.Data() + static_cast<size_t>(index - 1u) * vectorSize_;
  // At most vectorSize floats are copied, so the next entry's vector is never touched; with vector
  // size 0 nothing is copied.
  std::copy(values, values + std::min(count, vectorSize_), vec);
  return true;
}

// --- Script methods ---

void KAMOPathTerrainDeck::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getMask", &_getMask}, {"getTerrainVec", &_getTerrainVec},
      {"setMask", &_setMask}, {"setTerrainVec", &_setTerrainVec},
      {"reserve", &_reserve}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getMask(index = 1) -> the mask, unsigned; nothing outside the reserved range
int KAMOPathTerrainDeck::_getMask(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathTerrainDeck, "Un")
  uint32_t index = state.GetU32(2, 1);
  if (!self->HasIndex(index)) return 0;
  state.PushU32(self->GetMask(index));
  return 1;
}

// getTerrainVec(index = 1) -> the vector's components; nothing outside the
// reserved range
int KAMOPathTerrainDeck::_getTerrainVec(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathTerrainDeck, "Un")
  uint32_t index = state.GetU32(2, 1);
  if (!self->HasIndex(index)) return 0;
  const uint32_t size = self->GetVectorSize();
  // A vector longer than the script stack can take gives nothing.
  if (size == 0 || size > INT32_MAX || !lua_checkstack(L, static_cast<int>(size))) return 0;
  const float* vec = self->GetTerrainVec(index);
  for (uint32_t i = 0; i < size; ++i) state.PushFloat(vec[i]);
  return static_cast<int>(size);
}

// setMask(index = 1, mask = 0): the mask in 32 bits (-1 is all ones)
int KAMOPathTerrainDeck::_setMask(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathTerrainDeck, "Unn")
  self->SetMask(state.GetU32(2, 1), state.GetU32(3, 0));
  return 0;
}

// setTerrainVec(index = 1, ...): the values from argument 3 on (0 for a
// non-number) into the first components; extra values are ignored
int KAMOPathTerrainDeck::_setTerrainVec(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathTerrainDeck, "Un")
  uint32_t index = state.GetU32(2, 1);
  const int top = state.StackTop();
  // Values start after self and the index; with vector size 3 and a call carrying an index and 5
  // values, top is 7 and count is min(5, 3) = 3.
  const uint32_t count = top > 2 ? std::min<uint32_t>(static_cast<uint32_t>(top - 2), self->GetVectorSize()) : 0u;
  std::vector<float> values(count);
  for (uint32_t i = 0; i < count; ++i) values[i] = state.GetFloat(3 + static_cast<int>(i), 0.0f);
  self->SetTerrainVec(index, values.data(), count);
  return 0;
}

// reserve(deckSize = 0, vectorSize = 0): every entry passable, every
// component 0
int KAMOPathTerrainDeck::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOPathTerrainDeck, "Unn")
  self->Reserve(state.GetU32(2, 0), state.GetU32(3, 0));
  return 0;
}
