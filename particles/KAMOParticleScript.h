// The particle script: a register program built by script calls (or the
// native encoder), compiled to byte code and run for each particle.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "particles/KAMOParticle.h"
#include "util/RKLeanArray.h"

class KAMOParticleSystem;

// A small register program run for each particle of a state: scripts append
// one instruction per method call; the first Compile turns the list into flat
// byte code, after which the script is fixed and may be shared. Operands are
// packed script numbers: a type in the high 32 bits (1 constant, 2 particle
// register, 4 sprite register) and a payload in the low 32 bits.
class KAMOParticleScript : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleScript)

 public:
  enum Opcode : uint8_t {
    OP_END = 0,
    OP_ADD,
    OP_ANGLE_VEC,
    OP_COS,
    OP_CYCLE,
    OP_DIV,
    OP_EASE,
    OP_EASE_DELTA,
    OP_MUL,
    OP_NORM,
    OP_RAND,
    OP_RAND_VEC,
    OP_SET,
    OP_SIN,
    OP_SPRITE,
    OP_SUB,
    OP_TAN,
    OP_TIME,
    OP_VEC_ANGLE,
    OP_WRAP,
    OP_COUNT,
  };
  enum OperandType : uint8_t {
    TYPE_NONE = 0,
    TYPE_CONST = 1,
    TYPE_REGISTER = 2,
    TYPE_SPRITE = 4,
  };
  enum SpriteRegister : uint32_t {
    SPRITE_X_LOC = 0,
    SPRITE_Y_LOC,
    SPRITE_ROT,
    SPRITE_X_SCL,
    SPRITE_Y_SCL,
    SPRITE_RED,
    SPRITE_GREEN,
    SPRITE_BLUE,
    SPRITE_OPACITY,
    SPRITE_GLOW,
    SPRITE_IDX,
    SPRITE_REGISTERS,
  };
  // The run's register file: the particle's registers, then scratch.
  static constexpr uint32_t kRegisterFileSize = 256;
  static constexpr uint32_t kMaxOperands = 8;

  struct Instruction {
    uint32_t opcode = OP_END;
    uint32_t values[kMaxOperands] = {};
    uint8_t types[kMaxOperands] = {};
    const char* format = "";  // one of R, V, I per operand
    uint32_t size = 1;

    // Reads the operands from script arguments 2, 3, ... by the format.
    void Parse(KAMOLuaState& state, uint32_t op, const char* operandFormat);
    // The same from the operands as numbers (packed, or plain for I);
    // missing ones are 0. A sprite register past the last is logged.
    void Encode(uint32_t op, const char* operandFormat, const int64_t* operands, uint32_t count,
                KAMOLuaState* state = nullptr);
    void Write(uint8_t* out) const;
  };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Packed operands, as scripts build them.
  static double PackConst(float value);
  static double PackReg(uint8_t userRegister);
  static double PackSprite(uint32_t spriteRegister);
  // An instruction built natively as a script method builds it, e.g.
  // Encode(OP_ADD, "RVV", {PackReg(0), PackReg(0), PackConst(1)}).
  static Instruction Encode(uint32_t opcode, const char* format, std::initializer_list<double> operands);

  void PushInstruction(const Instruction& instruction);
  bool IsCompiled() const { return compiled_; }
  const RKLeanArray<uint8_t>& Compile();
  void Run(KAMOParticleSystem& system, KAMOParticle& particle, float t0, float t1);
  static void PushSpriteRegisters(KAMOParticleSystem& system, const float* spriteRegisters);

 private:
  // An instruction method: appends opcode with the operands of format.
  static int AppendInstruction(lua_State* L, uint32_t opcode, const char* signature, const char* format);
  // Empty ranges of cycle and wrap are reported once per script.
  void ReportEmptyRange(const char* what, float low, float high);

  // One instruction of the byte code decoded for the run: each operand is a
  // slot of the run's registers (see the .cpp) or, by its bit in
  // constants, the value in values.
  struct Step {
    uint8_t opcode = OP_END;
    uint8_t constants = 0;
    uint16_t slots[4] = {};
    float values[4] = {};
    uint32_t mode = 0;  // the ease type
  };
  // Reads the byte code once at compile time, so runs decode nothing.
  void Decode();

  static int _packConst(lua_State* L);
  static int _packReg(lua_State* L);
  static int _add(lua_State* L);
  static int _angleVec(lua_State* L);
  static int _cos(lua_State* L);
  static int _cycle(lua_State* L);
  static int _div(lua_State* L);
  static int _ease(lua_State* L);
  static int _easeDelta(lua_State* L);
  static int _mul(lua_State* L);
  static int _norm(lua_State* L);
  static int _rand(lua_State* L);
  static int _randVec(lua_State* L);
  static int _set(lua_State* L);
  static int _sin(lua_State* L);
  static int _sprite(lua_State* L);
  static int _sub(lua_State* L);
  static int _tan(lua_State* L);
  static int _time(lua_State* L);
  static int _vecAngle(lua_State* L);
  static int _wrap(lua_State* L);

  std::vector<Instruction> instructions_;
  RKLeanArray<uint8_t> bytecode_;
  std::vector<Step> steps_;
  // One past the highest register of the particle's file the byte code names.
  uint32_t usedRegisters_ = 0;
  bool compiled_ = false;
  bool reportedEmptyRange_ = false;
};
