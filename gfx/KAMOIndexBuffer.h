#pragma once

#include <cstdint>
#include <memory>

#include "gfx/KAMOGfxResource.h"
#include "script/KAMOLuaClass.h"

// 16-bit vertex indices that scripts fill, and the GL element-array buffer
// made from them at the first bind after reserve. The CPU copy stays while
// the buffer lives, so the GL buffer can be made again for a new context;
// indices set after the first bind reach GL at the next reload only.
// Indices are counted from 1 in scripts and stored from 0; a new reservation
// holds zeros.
class KAMOIndexBuffer : public KAMOGfxResource {
  KAMO_LUA_FACTORY_CLASS(KAMOIndexBuffer)

 public:
  // Reservations above this many indices are refused.
  static constexpr uint64_t MAX_INDICES = uint64_t{1} << 27;

  KAMOIndexBuffer() = default;
  ~KAMOIndexBuffer() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool Apply() override { return Bind(); }

  // Drops the old indices and GL buffer and reserves count indices (none for
  // 0); false, with a logged message, when they cannot be had.
  bool Reserve(uint64_t count);
  // Position and value counted from 0; a position outside the reservation is
  // ignored.
  void SetIndex(uint32_t position, uint16_t value);
  uint32_t GetIndexCount() const { return count_; }
  uint16_t GetIndex(uint32_t position) const { return position < count_ && indices_ ? indices_[position] : 0; }
  // What the GL buffer holds: its index count and its highest index (0 and 0
  // when there is no buffer). Drawing must not reach past the vertices.
  uint32_t GetUploadedCount() const { return uploadedCount_; }
  uint32_t GetUploadedMaxIndex() const { return uploadedMax_; }

 protected:
  bool IsReloadable() override { return true; }
  void OnBind() override;
  void OnClear() override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnInvalidate() override;
  bool IsValid() override { return buffer_ != 0; }

 private:
  static int _release(lua_State* L);
  static int _reserve(lua_State* L);
  static int _setIndex(lua_State* L);

  std::unique_ptr<uint16_t[]> indices_;
  uint32_t count_ = 0;
  uint32_t buffer_ = 0;
  uint32_t usage_ = 21;  // static draw
  uint32_t uploadedCount_ = 0;
  uint32_t uploadedMax_ = 0;
};
