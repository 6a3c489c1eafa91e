#pragma once

#include <cstdint>
#include <initializer_list>

#include "script/KAMORetainedPtr.h"
#include "sim/KAMOTimer.h"
#include "util/RKEase.h"
#include "util/RKLeanArray.h"

// One eased attribute. A delta link moves the destination by end - start over
// the span; a source link moves it from its value when linked toward the
// source attribute's latest value.
struct KAMOEaseDriverLink {
  KAMORetainedPtr<KAMONode> source;
  uint32_t sourceAttr = KAMOAttrOp::NULL_ATTR;
  KAMORetainedPtr<KAMONode> destination;
  uint32_t destinationAttr = KAMOAttrOp::NULL_ATTR;
  float start = 0.0f;
  float end = 0.0f;
  uint32_t mode = RKEase::SMOOTH;
};

// The script value at a parse position and what stands in for it: the
// attribute it moves and the default when the argument is not a number
// (seek: also the attribute's current value).
struct KAMOEaseMoveArg {
  uint32_t attrId;
  double fallback;
};
struct KAMOEaseSeekArg {
  uint32_t attrId;
  double current;
  double fallback;
};

// A timer that moves float attributes of nodes: each step it adds the change
// of an eased value between the time before the step and the time after it.
// Drivers only add differences, so drivers moving one attribute add up and
// the attribute stays free for other writers. Every move… and seek… method
// returns one.
class KAMOEaseDriver : public KAMOTimer {
  KAMO_LUA_FACTORY_CLASS(KAMOEaseDriver)

 public:
  KAMOEaseDriver() = default;
  ~KAMOEaseDriver() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void ReserveLinks(uint32_t count);
  uint32_t GetLinkCount() const { return links_.Size(); }
  void SetLink(uint32_t index, KAMONode* destination, uint32_t attrId, float delta, uint32_t mode);
  void SetLink(uint32_t index, KAMONode* destination, uint32_t destinationAttr, KAMONode* source, uint32_t sourceAttr,
               uint32_t mode);
  // One delta link per non-zero value read from the script arguments at
  // first, first + 1, ...; returns the number of links made (none leaves the
  // links as they were).
  uint32_t ParseForMove(KAMOLuaState& state, int first, KAMONode* target, uint32_t mode,
                        std::initializer_list<KAMOEaseMoveArg> args);
  // The same with targets: each link moves by target - current value.
  uint32_t ParseForSeek(KAMOLuaState& state, int first, KAMONode* target, uint32_t mode,
                        std::initializer_list<KAMOEaseSeekArg> args);
  // Spans the driver over [0, length], starts it and pushes it: the end of
  // every move… and seek… method.
  void StartAndPush(KAMOLuaState& state, float length);

 protected:
  void OnUpdate(float step) override;

 private:
  template <typename Arg, typename ValueOf>
  uint32_t MakeLinks(KAMONode* target, uint32_t mode, std::initializer_list<Arg> args, ValueOf valueOf);
  // How far through the current span the time is, 0 to 1, cycles taken off.
  float SpanProgress(float cycle) const;
  void ReleaseLinks();

  static int _reserveLinks(lua_State* L);
  static int _setLink(lua_State* L);

  RKLeanArray<KAMOEaseDriverLink> links_;
};
