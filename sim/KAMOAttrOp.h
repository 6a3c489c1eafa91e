#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sim/KAMOTypeID.h"
#include "util/RKMetaVec.h"
#include "util/RKQuaternion.h"

// How an ADD op combines two values of a kind. Kinds without addition (the
// reference kinds) leave the attribute as it is; value types that add
// component-wise specialise this.
template <typename T>
struct KAMOAttrAdd {
  static constexpr bool kAdditive = false;
  static T Sum(T value, T) { return value; }
};

template <>
struct KAMOAttrAdd<float> {
  static constexpr bool kAdditive = true;
  static float Sum(float value, float addend) { return value + addend; }
};

template <>
struct KAMOAttrAdd<RKMetaVec3D<float>> {
  static constexpr bool kAdditive = true;
  static RKMetaVec3D<float> Sum(RKMetaVec3D<float> value, const RKMetaVec3D<float>& addend) {
    value.Add(addend);
    return value;
  }
};

// Rotations compose: the attribute's rotation, then the op's. (A sum of the
// four components would be no rotation of its own.)
template <>
struct KAMOAttrAdd<RKQuaternion> {
  static constexpr bool kAdditive = true;
  static RKQuaternion Sum(const RKQuaternion& value, const RKQuaternion& addend) {
    RKQuaternion composed;
    composed.Compose(value, addend);
    return composed;
  }
};

// One attribute operation: a value of some kind (by type id), the flags of the
// attribute it touched, and room for the largest kind (four floats).
//
// An attribute id holds the index in bits 0-15, the low 14 bits of the owning
// class's type id in bits 16-29, and the read/write flags in bits 30 and 31.
class KAMOAttrOp {
 public:
  static constexpr uint32_t ADD = 1;
  static constexpr uint32_t CHECK = 2;
  static constexpr uint32_t GET = 3;
  static constexpr uint32_t SET = 4;

  static constexpr uint32_t ATTR_READ = 0x40000000u;
  static constexpr uint32_t ATTR_WRITE = 0x80000000u;
  static constexpr uint32_t ATTR_READ_WRITE = 0xC0000000u;
  static constexpr uint32_t ATTR_FLAGS_MASK = 0xC0000000u;
  static constexpr uint32_t NULL_ATTR = 0x3FFFFFFFu;

  // The id of attribute index of the class with the given type id, no flags.
  static uint32_t PackID(uint32_t classTypeId, uint32_t index) {
    return ((classTypeId & 0x3FFFu) << 16) | (index & 0xFFFFu);
  }
  static uint32_t WithoutFlags(uint32_t attrId) { return attrId & ~ATTR_FLAGS_MASK; }
  static bool BelongsTo(uint32_t attrId, uint32_t classTypeId) {
    return ((attrId >> 16) & 0x3FFFu) == (classTypeId & 0x3FFFu);
  }
  static uint32_t IndexOf(uint32_t attrId) { return attrId & 0xFFFFu; }

  void Clear() {
    typeId_ = 0;
    flags_ = 0;
    std::memset(value_, 0, sizeof value_);
  }
  uint32_t GetTypeID() const { return typeId_; }
  uint32_t GetFlags() const { return flags_; }

  template <typename T>
  bool Holds() const {
    return typeId_ != 0 && typeId_ == KAMOTypeID<T>::GetID();
  }

  // The value when the op holds a T, else the fallback.
  template <typename T>
  T GetValue(T fallback) const {
    if (!Holds<T>()) return fallback;
    T value;
    std::memcpy(&value, value_, sizeof(T));
    return value;
  }

  template <typename T>
  void SetValue(const T& value) {
    static_assert(sizeof(T) <= sizeof(value_) && std::is_trivially_copyable<T>::value, "not an attribute value kind");
    typeId_ = KAMOTypeID<T>::GetID();
    std::memcpy(value_, &value, sizeof(T));
  }

  // Applies the op to an attribute holding value with the given flags and
  // returns the attribute's new value, which writable attributes store back.
  template <typename T>
  T Apply(T value, uint32_t opCode, uint32_t flags) {
    flags_ = flags;
    switch (opCode) {
      case GET:
        SetValue(value);
        return value;
      case SET:
        return GetValue<T>(value);
      case ADD:
        if (KAMOAttrAdd<T>::kAdditive) return KAMOAttrAdd<T>::Sum(value, GetValue<T>(value));
        return value;
      default:
        return value;
    }
  }

 private:
  uint32_t typeId_ = 0;
  uint32_t flags_ = 0;
  alignas(8) unsigned char value_[16] = {};
};

// The script-visible id of attribute index of class T: the class's type id
// packed with the index, no flags. Scripts see it as the class's ATTR_ constant.
template <typename T>
uint32_t IdOf(uint32_t attribute) {
  return KAMOAttrOp::PackID(KAMOTypeID<T>::GetID(), attribute);
}
