// The particle script's native encoder against its script methods: the same
// program built both ways compiles to the same byte code.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "host/Baso.h"
#include "host/HostModules.h"
#include "particles/KAMOParticleScript.h"
#include "script/KAMOLuaState.h"
#include "util/RKEase.h"

namespace {

using S = KAMOParticleScript;

class ParticleScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    L = baso_get_lua_state();
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override { baso_app_finalize(); }

  // The byte code of the script the chunk builds in the global "script".
  std::vector<uint8_t> ScriptCode(const std::string& chunk) {
    if (luaL_dostring(L, ("script = KAMOParticleScript.new() " + chunk).c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
      return {};
    }
    lua_getglobal(L, "script");
    KAMOLuaState state(L);
    S* script = state.GetObject<S>(-1, false);
    lua_pop(L, 1);
    return script ? Code(*script) : std::vector<uint8_t>{};
  }

  static std::vector<uint8_t> NativeCode(std::initializer_list<S::Instruction> instructions) {
    S script;
    for (const S::Instruction& instruction : instructions) script.PushInstruction(instruction);
    return Code(script);
  }

  static std::vector<uint8_t> Code(S& script) {
    const RKLeanArray<uint8_t>& code = script.Compile();
    return std::vector<uint8_t>(code.begin(), code.end());
  }

  lua_State* L = nullptr;
};

}  // namespace

// Registers, sprite registers, constants and an ease type, as the game's
// effects use them.
TEST_F(ParticleScriptTest, NativeInstructionsCompileAsTheScriptMethodsBuildThem) {
  std::vector<uint8_t> scripted = ScriptCode(
      "local P = KAMOParticleScript "
      "script:sprite() "
      "script:ease(P.SPRITE_X_SCL, P.packConst(1), P.packConst(3), KAMOEaseType.SMOOTH) "
      "script:add(P.packReg(1), P.packReg(1), P.packConst(3)) "
      "script:wrap(P.SPRITE_ROT, P.packReg(1), P.packConst(0), P.packConst(360))");
  std::vector<uint8_t> native = NativeCode({
      S::Encode(S::OP_SPRITE, "", {}),
      S::Encode(S::OP_EASE, "RVVI", {S::PackSprite(S::SPRITE_X_SCL), S::PackConst(1), S::PackConst(3), RKEase::SMOOTH}),
      S::Encode(S::OP_ADD, "RVV", {S::PackReg(1), S::PackReg(1), S::PackConst(3)}),
      S::Encode(S::OP_WRAP, "RVVV", {S::PackSprite(S::SPRITE_ROT), S::PackReg(1), S::PackConst(0), S::PackConst(360)}),
  });
  ASSERT_FALSE(scripted.empty());
  EXPECT_EQ(native, scripted);
}

// Operands that name nothing: a plain number as a value, a constant as a
// result, a sprite register past the last, and missing operands.
TEST_F(ParticleScriptTest, OperandsThatNameNothingEncodeAlike) {
  std::vector<uint8_t> scripted = ScriptCode(
      "local P = KAMOParticleScript "
      "script:add(P.packConst(2), 7, 4 * 2^32 + 20) "
      "script:set(P.packReg(0))");
  std::vector<uint8_t> native = NativeCode({
      S::Encode(S::OP_ADD, "RVV", {S::PackConst(2), 7, S::PackSprite(20)}),
      S::Encode(S::OP_SET, "RV", {S::PackReg(0)}),
  });
  ASSERT_FALSE(scripted.empty());
  EXPECT_EQ(native, scripted);
}
