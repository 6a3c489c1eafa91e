#pragma once

#include <cstdint>

#include "sim/KAMONode.h"
#include "util/RKEase.h"
#include "util/RKLeanArray.h"

// One key of a curve: its time, the ease that shapes the way to the next key,
// and the weight that blends that ease with a straight line (0 is linear).
struct KAMOAnimKey {
  float time = 0.0f;
  uint32_t mode = RKEase::SMOOTH;
  float weight = 1.0f;
};

// Where a time falls among the keys: the key at or before it, the fraction of
// the way to the next key, and the whole spans passed (APPEND only).
struct KAMOAnimKeySpan {
  uint32_t key = UINT32_MAX;
  float fraction = 0.0f;
  float cycle = 0.0f;
};

// What the float, quaternion and vector curves share: the keys, the wrap mode
// that folds times outside the keys' span, and the curve's own time. As a
// node, a curve takes its time from ATTR_TIME and gives its value at that
// time through ATTR_VALUE. The value classes keep one value per key.
class KAMOAnimCurveBase : public virtual KAMONode {
 public:
  enum Attribute : uint32_t { ATTR_TIME = 0, ATTR_VALUE = 1 };
  enum WrapMode : uint32_t { CLAMP = 0, WRAP = 1, MIRROR = 2, APPEND = 3 };
  static constexpr uint32_t kNoKey = UINT32_MAX;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  // The key at or before t whose successor lies after it; kNoKey outside the
  // keys' times (or without keys).
  uint32_t FindKeyFrame(float t) const;
  uint32_t GetKeyCount() const { return keys_.Size(); }
  const KAMOAnimKey& GetKey(uint32_t index) const { return keys_[index]; }
  float GetLength() const;
  void SetKey(uint32_t index, float time, uint32_t mode, float weight);
  // Keys and values are reserved together: both get count entries, each key
  // and value zeroed until set, or both stay empty when memory runs out.
  void ReserveKeys(uint32_t count);
  void SetWrapMode(uint32_t mode) { wrapMode_ = mode; }
  float WrapTime(float t, float& cycle) const;
  KAMOAnimKeySpan GetSpan(float t) const;
  void GetValue(KAMOAttrOp& out, float t) { GetValue(out, GetSpan(t)); }
  void GetDelta(KAMOAttrOp& out, float t0, float t1);

  // The curve's current value (ATTR_VALUE) under an attribute op.
  virtual void ApplyValueAttrOp(KAMOAttrOp& op, uint32_t opCode) = 0;
  virtual void GetDelta(KAMOAttrOp& out, const KAMOAnimKeySpan& span0, const KAMOAnimKeySpan& span1) = 0;
  virtual void GetValue(KAMOAttrOp& out, const KAMOAnimKeySpan& span) = 0;
  virtual void GetZero(KAMOAttrOp& out) = 0;
  // One zeroed value per key, or none when memory runs out.
  virtual bool ReserveSamples(uint32_t count) = 0;
  // Draws the curve through the graphics device; kinds that cannot draw leave it empty.
  virtual void Draw(uint32_t) {}

 protected:
  float GetCurveTime() const { return time_; }
  // Whether a value read at the span would find its keys (and values).
  bool HasSamples(uint32_t sampleCount) const { return keys_.Size() != 0 && sampleCount == keys_.Size(); }
  // setKey's index check (1-based, logged) and key fields; true when the
  // caller should store its value at index - 1.
  bool SetKeyFromScript(KAMOLuaState& state, uint32_t modeIndex);

 private:
  uint32_t SearchKeys(float t) const;

  static int _getLength(lua_State* L);
  static int _reserveKeys(lua_State* L);
  static int _setWrapMode(lua_State* L);

  RKLeanArray<KAMOAnimKey> keys_;
  float time_ = 0.0f;
  uint32_t wrapMode_ = CLAMP;
};
