/*
 * Publishes the RKEase mode numbers as named fields of the class table, so scripts can pass
 * KAMOEaseType.SMOOTH and the like wherever an ease mode is taken.
 */
#include "sim/KAMOEaseType.h"

#include <utility>

#include "util/RKEase.h"

void KAMOEaseType::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({
      {"EASE_IN", RKEase::EASE_IN},
      {"EASE_OUT", RKEase::EASE_OUT},
      {"FLAT", RKEase::FLAT},
      {"LINEAR", RKEase::LINEAR},
      {"SHARP_EASE_IN", RKEase::SHARP_EASE_IN},
      {"SHARP_EASE_OUT", RKEase::SHARP_EASE_OUT},
      {"SHARP_SMOOTH", RKEase::SHARP_SMOOTH},
      {"SMOOTH", RKEase::SMOOTH},
      {"SOFT_EASE_IN", RKEase::SOFT_EASE_IN},
      {"SOFT_EASE_OUT", RKEase::SOFT_EASE_OUT},
      {"SOFT_SMOOTH", RKEase::SOFT_SMOOTH},
  });
}
