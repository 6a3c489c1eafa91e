// The particle script: building instructions, compiling them to byte code,
// running the byte code for a particle, then the script functions.
#include "particles/KAMOParticleScript.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "particles/KAMOParticleSystem.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "util/RKEase.h"
#include "util/RKFloat.h"

using RKFloat::kDegToRad;

namespace {

constexpr double kTwoPow32 = 4294967296.0;

uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float bitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double packed(uint32_t type, uint32_t index) { return type * kTwoPow32 + index; }

// A script number as the operand reader takes it (the script state's rule:
// what has no 64-bit integer value reads as the least one).
int64_t operandBits(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

bool namesRegister(uint32_t type) {
  return (type & (KAMOParticleScript::TYPE_REGISTER | KAMOParticleScript::TYPE_SPRITE)) != 0;
}

// Reads the byte code of one run; a program cut short reads as its end.
class CodeReader {
 public:
  CodeReader(const uint8_t* code, uint32_t size) : code_(code), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? code_[pos_++] : 0; }
  uint32_t U32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(Byte()) << shift;
    return value;
  }

 private:
  const uint8_t* code_;
  uint32_t size_;
  uint32_t pos_ = 0;
};

// The slots of a run: the register file, the sprite registers, then one
// that takes the results naming no register.
constexpr uint16_t kSpriteSlot = KAMOParticleScript::kRegisterFileSize;
constexpr uint16_t kSinkSlot = kSpriteSlot + KAMOParticleScript::SPRITE_REGISTERS;
constexpr uint16_t kSlotCount = kSinkSlot + 1;

// The slot an R operand names: the sink when it names no register.
uint16_t resultSlot(CodeReader& code) {
  uint8_t type = code.Byte();
  uint8_t index = code.Byte();
  if (type == KAMOParticleScript::TYPE_SPRITE) {
    return index < KAMOParticleScript::SPRITE_REGISTERS ? kSpriteSlot + index : kSinkSlot;
  }
  return namesRegister(type) ? index : kSinkSlot;
}

// The slot a V operand reads; false with its constant when it reads none
// (a sprite register past the eleven reads as 0).
bool valueSlot(CodeReader& code, uint16_t& slot, float& constant) {
  uint8_t type = code.Byte();
  if (type == KAMOParticleScript::TYPE_CONST || !namesRegister(type)) {
    constant = bitsFloat(code.U32());
    return false;
  }
  uint8_t index = code.Byte();
  if (type == KAMOParticleScript::TYPE_SPRITE) {
    if (index >= KAMOParticleScript::SPRITE_REGISTERS) {
      constant = 0.0f;
      return false;
    }
    slot = kSpriteSlot + index;
    return true;
  }
  slot = index;
  return true;
}

}  // namespace

void KAMOParticleScript::Instruction::Parse(KAMOLuaState& state, uint32_t op, const char* operandFormat) {
  int64_t operands[kMaxOperands] = {};
  uint32_t count = 0;
  for (; operandFormat[count] && count < kMaxOperands; ++count) {
    int arg = static_cast<int>(count) + 2;
    operands[count] = operandFormat[count] == 'I' ? state.GetU32(arg, 0) : state.GetInt64(arg, 0);
  }
  Encode(op, operandFormat, operands, count, &state);
}

void KAMOParticleScript::Instruction::Encode(uint32_t op, const char* operandFormat, const int64_t* operands,
                                             uint32_t count, KAMOLuaState* state) {
  opcode = op;
  format = operandFormat;
  size = 1;
  for (uint32_t i = 0; format[i] && i < kMaxOperands; ++i) {
    int64_t operand = i < count ? operands[i] : 0;
    if (format[i] == 'I') {
      types[i] = TYPE_NONE;
      values[i] = static_cast<uint32_t>(operand);
      size += 4;
      continue;
    }
    uint64_t packed = static_cast<uint64_t>(operand);
    uint32_t type = static_cast<uint32_t>(packed >> 32) & 7u;
    uint32_t index = static_cast<uint32_t>(packed) & 0xFFu;
    if (type == TYPE_SPRITE && index >= SPRITE_REGISTERS) {
      // Beyond the eleven sprite registers nothing is named.
      kamo_log(state, KAMOParticleScript_NoSpriteRegister_D, static_cast<int>(index));
      type = TYPE_NONE;
    }
    if (namesRegister(type)) {
      types[i] = static_cast<uint8_t>(type);
      values[i] = index;
      size += 2;
    } else if (format[i] == 'R') {
      types[i] = TYPE_CONST;  // names no register: the result is dropped
      values[i] = 0;
      size += 2;
    } else {
      types[i] = TYPE_CONST;
      values[i] = type == TYPE_CONST ? static_cast<uint32_t>(packed) : floatBits(0.0f);
      size += 5;
    }
  }
}

void KAMOParticleScript::Instruction::Write(uint8_t* out) const {
  *out++ = static_cast<uint8_t>(opcode);
  for (uint32_t i = 0; format[i] && i < kMaxOperands; ++i) {
    if (format[i] == 'I' || (format[i] == 'V' && !namesRegister(types[i]))) {
      if (format[i] == 'V') *out++ = types[i];
      for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<uint8_t>(values[i] >> shift);
    } else {
      *out++ = types[i];
      *out++ = static_cast<uint8_t>(values[i]);
    }
  }
}

void KAMOParticleScript::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({
      {"PARTICLE_X", packed(TYPE_REGISTER, 0)},
      {"PARTICLE_Y", packed(TYPE_REGISTER, 1)},
      {"PARTICLE_DX", packed(TYPE_REGISTER, 2)},
      {"PARTICLE_DY", packed(TYPE_REGISTER, 3)},
      {"SPRITE_X_LOC", PackSprite(SPRITE_X_LOC)},
      {"SPRITE_Y_LOC", PackSprite(SPRITE_Y_LOC)},
      {"SPRITE_ROT", PackSprite(SPRITE_ROT)},
      {"SPRITE_X_SCL", PackSprite(SPRITE_X_SCL)},
      {"SPRITE_Y_SCL", PackSprite(SPRITE_Y_SCL)},
      {"SPRITE_RED", PackSprite(SPRITE_RED)},
      {"SPRITE_GREEN", PackSprite(SPRITE_GREEN)},
      {"SPRITE_BLUE", PackSprite(SPRITE_BLUE)},
      {"SPRITE_OPACITY", PackSprite(SPRITE_OPACITY)},
      {"SPRITE_GLOW", PackSprite(SPRITE_GLOW)},
      {"SPRITE_IDX", PackSprite(SPRITE_IDX)},
  });
  static const luaL_Reg functions[] = {
      {"packConst", &_packConst},
      {"packReg", &_packReg},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOParticleScript::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"add", &_add},
      {"angleVec", &_angleVec},
      {"cos", &_cos},
      {"cycle", &_cycle},
      {"div", &_div},
      {"ease", &_ease},
      {"easeDelta", &_easeDelta},
      {"mul", &_mul},
      {"norm", &_norm},
      {"rand", &_rand},
      {"randVec", &_randVec},
      {"set", &_set},
      {"sin", &_sin},
      {"sprite", &_sprite},
      {"sub", &_sub},
      {"tan", &_tan},
      {"time", &_time},
      {"vecAngle", &_vecAngle},
      {"wrap", &_wrap},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

double KAMOParticleScript::PackConst(float value) { return packed(TYPE_CONST, floatBits(value)); }

double KAMOParticleScript::PackReg(uint8_t userRegister) {
  return packed(TYPE_REGISTER, static_cast<uint8_t>(userRegister + 3));
}

double KAMOParticleScript::PackSprite(uint32_t spriteRegister) { return packed(TYPE_SPRITE, spriteRegister); }

KAMOParticleScript::Instruction KAMOParticleScript::Encode(uint32_t opcode, const char* format,
                                                           std::initializer_list<double> operands) {
  int64_t bits[kMaxOperands] = {};
  uint32_t count = 0;
  for (double operand : operands) {
    if (count == kMaxOperands) break;
    bits[count++] = operandBits(operand);
  }
  Instruction instruction;
  instruction.Encode(opcode, format, bits, count);
  return instruction;
}

void KAMOParticleScript::PushInstruction(const Instruction& instruction) {
  // A compiled script is shared and fixed.
  if (!compiled_) instructions_.push_back(instruction);
}

const RKLeanArray<uint8_t>& KAMOParticleScript::Compile() {
  if (compiled_) return bytecode_;
  uint32_t total = 0;
  usedRegisters_ = 0;
  for (const Instruction& instruction : instructions_) {
    total += instruction.size;
    for (uint32_t i = 0; instruction.format[i] && i < kMaxOperands; ++i) {
      uint8_t type = instruction.types[i];
      if (instruction.format[i] == 'I' || !namesRegister(type) || type == TYPE_SPRITE) continue;
      usedRegisters_ = std::max(usedRegisters_, (instruction.values[i] & 0xFFu) + 1);
    }
  }
  bytecode_.Init(total + 1);
  if (bytecode_.Size() == total + 1) {
    uint8_t* out = bytecode_.Data();
    for (const Instruction& instruction : instructions_) {
      instruction.Write(out);
      out += instruction.size;
    }
    *out = OP_END;
  }
  instructions_.clear();
  instructions_.shrink_to_fit();
  Decode();
  compiled_ = true;
  return bytecode_;
}

void KAMOParticleScript::Decode() {
  steps_.clear();
  CodeReader code(bytecode_.Data(), bytecode_.Size());
  while (!code.AtEnd()) {
    Step step;
    step.opcode = code.Byte();
    if (step.opcode == OP_END) break;
    uint32_t n = 0;
    auto result = [&] { step.slots[n++] = resultSlot(code); };
    auto value = [&] {
      if (!valueSlot(code, step.slots[n], step.values[n])) step.constants |= static_cast<uint8_t>(1u << n);
      ++n;
    };
    switch (step.opcode) {
      case OP_ADD:
      case OP_DIV:
      case OP_MUL:
      case OP_SUB:
      case OP_VEC_ANGLE:
      case OP_RAND:
        result();
        value();
        value();
        break;
      case OP_ANGLE_VEC:
        result();
        result();
        value();
        break;
      case OP_COS:
      case OP_SIN:
      case OP_TAN:
      case OP_SET:
        result();
        value();
        break;
      case OP_CYCLE:
      case OP_WRAP:
        result();
        value();
        value();
        value();
        break;
      case OP_EASE:
      case OP_EASE_DELTA:
        result();
        value();
        value();
        step.mode = code.U32();
        break;
      case OP_NORM:
      case OP_RAND_VEC:
        result();
        result();
        value();
        value();
        break;
      case OP_TIME:
        result();
        break;
      case OP_SPRITE:
        break;
      default:
        continue;  // not an opcode: skipped alone
    }
    steps_.push_back(step);
  }
}

void KAMOParticleScript::ReportEmptyRange(const char* what, float low, float high) {
  if (reportedEmptyRange_) return;
  reportedEmptyRange_ = true;
  kamo_log(nullptr, KAMOParticleScript_EmptyRange_SFF, what, low, high);
}

void KAMOParticleScript::Run(KAMOParticleSystem& system, KAMOParticle& particle, float t0, float t1) {
  if (bytecode_.Size() == 0) return;
  float slots[kSlotCount];
  float* sprite = slots + kSpriteSlot;
  bool spritePending = false;
  uint32_t count = system.GetRegisterCount();
  if (count > kRegisterFileSize) count = kRegisterFileSize;
  std::memcpy(slots, particle.registers, count * sizeof(float));
  // Registers past the particle's read as 0; the script names none past usedRegisters_.
  if (usedRegisters_ > count) std::memset(slots + count, 0, (usedRegisters_ - count) * sizeof(float));
  std::memset(sprite, 0, SPRITE_REGISTERS * sizeof(float));
  slots[kSinkSlot] = 0.0f;

  for (const Step& step : steps_) {
    auto in = [&](uint32_t i) { return (step.constants >> i) & 1u ? step.values[i] : slots[step.slots[i]]; };
    float& r = slots[step.slots[0]];
    // Results that name no register land in the sink; these ops then write nothing.
    bool bothNamed = step.slots[0] != kSinkSlot && step.slots[1] != kSinkSlot;
    switch (step.opcode) {
      case OP_ADD:
        r = in(1) + in(2);
        break;
      case OP_DIV:
        r = in(1) / in(2);
        break;
      case OP_MUL:
        r = in(1) * in(2);
        break;
      case OP_SUB:
        r = in(1) - in(2);
        break;
      case OP_VEC_ANGLE:
        r = static_cast<float>(std::atan2(in(1), in(2)) * 57.29577951308232);
        break;
      case OP_ANGLE_VEC: {
        float a = in(2) * kDegToRad;
        if (bothNamed) {
          slots[step.slots[0]] = rk_cos(a);
          slots[step.slots[1]] = rk_sin(a);
        }
        break;
      }
      case OP_COS:
        r = std::cos(in(1));
        break;
      case OP_SIN:
        r = std::sin(in(1));
        break;
      case OP_TAN:
        r = std::tan(in(1));
        break;
      case OP_SET:
        r = in(1);
        break;
      case OP_CYCLE: {
        float a = in(1);
        float b = in(2);
        float c = in(3);
        float range = std::fabs(c - b);
        if (!(range > 0.0f) || !std::isfinite(range) || !std::isfinite(a)) {
          // Nothing to cycle over: the lower end.
          ReportEmptyRange("cycle", b, c);
          r = b;
          break;
        }
        float x = (a - b) / range;
        double n = std::floor(static_cast<double>(x));
        float f = static_cast<float>(x - n);
        if (std::fmod(n, 2.0) != 0.0) f = 1.0f - f;
        r = b + f * range;
        break;
      }
      case OP_WRAP: {
        float a = in(1);
        float b = in(2);
        float c = in(3);
        float range = c - b;
        if (!(range > 0.0f) || !std::isfinite(range) || !std::isfinite(a)) {
          ReportEmptyRange("wrap", b, c);
          r = b;
          break;
        }
        // The remainder instead of repeated steps: a value far outside the
        // range wraps in one go. Inside it, the usual case, the remainder is
        // the offset itself (fmod is exact), without the call.
        float x = a - b;
        float w = b + (x >= 0.0f && x < range ? x : std::fmod(x, range));
        if (w < b) w += range;
        if (!(w < c)) w = b;
        r = w;
        break;
      }
      case OP_EASE:
        r = RKEase::Interpolate(step.mode, in(1), in(2), t1);
        break;
      case OP_EASE_DELTA: {
        float a = in(1);
        float b = in(2);
        r = r + (RKEase::Interpolate(step.mode, a, b, t1) - RKEase::Interpolate(step.mode, a, b, t0));
        break;
      }
      case OP_NORM: {
        float a = in(2);
        float b = in(3);
        if (bothNamed) {
          float len = std::sqrt(a * a + b * b);
          slots[step.slots[0]] = len != 0.0f ? a / len : 0.0f;
          slots[step.slots[1]] = len != 0.0f ? b / len : 0.0f;
        }
        break;
      }
      case OP_RAND: {
        float a = in(1);
        float b = in(2);
        // A dropped result draws no number.
        if (step.slots[0] != kSinkSlot) r = RKFloat::Rand(a, b);
        break;
      }
      case OP_RAND_VEC: {
        float a = in(2);
        float b = in(3);
        float angle = RKFloat::RandUnit(360.0f) * kDegToRad;
        float magnitude = RKFloat::Rand(a, b);
        slots[step.slots[0]] = rk_cos(angle) * magnitude;
        slots[step.slots[1]] = -rk_sin(angle) * magnitude;
        break;
      }
      case OP_SPRITE:
        if (spritePending) PushSpriteRegisters(system, sprite);
        spritePending = true;
        sprite[SPRITE_X_LOC] = slots[0];
        sprite[SPRITE_Y_LOC] = slots[1];
        sprite[SPRITE_ROT] = 0.0f;
        sprite[SPRITE_X_SCL] = sprite[SPRITE_Y_SCL] = 1.0f;
        sprite[SPRITE_RED] = sprite[SPRITE_GREEN] = sprite[SPRITE_BLUE] = sprite[SPRITE_OPACITY] = 1.0f;
        sprite[SPRITE_GLOW] = 0.0f;
        sprite[SPRITE_IDX] = 1.0f;
        break;
      case OP_TIME:
        r = t1;
        break;
      default:
        break;
    }
  }
  std::memcpy(particle.registers, slots, count * sizeof(float));
  if (spritePending) PushSpriteRegisters(system, sprite);
}

void KAMOParticleScript::PushSpriteRegisters(KAMOParticleSystem& system, const float* s) {
  BASOParticleSprite sprite;
  sprite.x = s[SPRITE_X_LOC];
  sprite.y = s[SPRITE_Y_LOC];
  sprite.rotation = s[SPRITE_ROT];
  sprite.xScale = s[SPRITE_X_SCL];
  sprite.yScale = s[SPRITE_Y_SCL];
  // Opacity premultiplies the colour; glow lowers only alpha.
  sprite.red = s[SPRITE_RED] * s[SPRITE_OPACITY];
  sprite.green = s[SPRITE_GREEN] * s[SPRITE_OPACITY];
  sprite.blue = s[SPRITE_BLUE] * s[SPRITE_OPACITY];
  sprite.alpha = s[SPRITE_OPACITY] * (1.0f - s[SPRITE_GLOW]);
  sprite.deckIndex = RKFloat::TruncateToUInt(s[SPRITE_IDX]);
  system.PushSprite(sprite);
}

int KAMOParticleScript::AppendInstruction(lua_State* L, uint32_t opcode, const char* signature, const char* format) {
  KAMO_LUA_SETUP(KAMOParticleScript, signature)
  Instruction instruction;
  instruction.Parse(state, opcode, format);
  self->PushInstruction(instruction);
  return 0;
}

// packConst(value = 0): a constant operand
int KAMOParticleScript::_packConst(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("n")
  state.PushDouble(PackConst(state.GetFloat(1, 0.0f)));
  return 1;
}

// packReg(n = 0): user register n, particle register n + 3
int KAMOParticleScript::_packReg(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("n")
  state.PushDouble(PackReg(state.GetU8(1, 0)));
  return 1;
}

// The instruction methods: r (rx, ry) results, a, b, c values, i an ease type.
// add(r, a, b): r = a + b
int KAMOParticleScript::_add(lua_State* L) { return AppendInstruction(L, OP_ADD, "Unnn", "RVV"); }
// angleVec(rx, ry, a): the unit vector at a degrees
int KAMOParticleScript::_angleVec(lua_State* L) { return AppendInstruction(L, OP_ANGLE_VEC, "Unnn", "RRV"); }
// cos(r, a)
int KAMOParticleScript::_cos(lua_State* L) { return AppendInstruction(L, OP_COS, "Unn", "RV"); }
// cycle(r, a, b, c): a triangle wave of a between b and c
int KAMOParticleScript::_cycle(lua_State* L) { return AppendInstruction(L, OP_CYCLE, "Unnnn", "RVVV"); }
// div(r, a, b)
int KAMOParticleScript::_div(lua_State* L) { return AppendInstruction(L, OP_DIV, "Unnn", "RVV"); }
// ease(r, a, b, i): r = a eased to b at the step's end
int KAMOParticleScript::_ease(lua_State* L) { return AppendInstruction(L, OP_EASE, "Unnnn", "RVVI"); }
// easeDelta(r, a, b, i): adds the eased change over the step to r
int KAMOParticleScript::_easeDelta(lua_State* L) { return AppendInstruction(L, OP_EASE_DELTA, "Unnnn", "RVVI"); }
// mul(r, a, b)
int KAMOParticleScript::_mul(lua_State* L) { return AppendInstruction(L, OP_MUL, "Unnn", "RVV"); }
// norm(rx, ry, a, b): (a, b) as a unit vector
int KAMOParticleScript::_norm(lua_State* L) { return AppendInstruction(L, OP_NORM, "Unnnn", "RRVV"); }
// rand(r, a, b): a random value between a and b
int KAMOParticleScript::_rand(lua_State* L) { return AppendInstruction(L, OP_RAND, "Unnn", "RVV"); }
// randVec(rx, ry, a, b): a random direction with a length between a and b
int KAMOParticleScript::_randVec(lua_State* L) { return AppendInstruction(L, OP_RAND_VEC, "Unnnn", "RRVV"); }
// set(r, a)
int KAMOParticleScript::_set(lua_State* L) { return AppendInstruction(L, OP_SET, "Unn", "RV"); }
// sin(r, a)
int KAMOParticleScript::_sin(lua_State* L) { return AppendInstruction(L, OP_SIN, "Unn", "RV"); }
// sprite(): starts a sprite at the particle (the previous one is pushed)
int KAMOParticleScript::_sprite(lua_State* L) { return AppendInstruction(L, OP_SPRITE, "U", ""); }
// sub(r, a, b)
int KAMOParticleScript::_sub(lua_State* L) { return AppendInstruction(L, OP_SUB, "Unnn", "RVV"); }
// tan(r, a)
int KAMOParticleScript::_tan(lua_State* L) { return AppendInstruction(L, OP_TAN, "Unn", "RV"); }
// time(r): the particle's normalised age after the step
int KAMOParticleScript::_time(lua_State* L) { return AppendInstruction(L, OP_TIME, "Un", "R"); }
// vecAngle(r, a, b): the angle in degrees of the vector (x b, y a)
int KAMOParticleScript::_vecAngle(lua_State* L) { return AppendInstruction(L, OP_VEC_ANGLE, "Unnn", "RVV"); }
// wrap(r, a, b, c): a wrapped into [b, c)
int KAMOParticleScript::_wrap(lua_State* L) { return AppendInstruction(L, OP_WRAP, "Unnnn", "RVVV"); }
