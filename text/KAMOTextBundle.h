#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/KAMOLuaClass.h"

class KAMODataBuffer;

// A catalogue of translated texts in the gettext message-catalogue format
// (.mo), from a file or a data buffer, looked up through the hash table the
// catalogue carries. The bundle keeps its own copy of the bytes; a catalogue
// whose offsets, hash slots or strings reach outside it is refused whole, so
// lookups only ever read inside the copy.
class KAMOTextBundle : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOTextBundle)

 public:
  static constexpr uint32_t MAGIC = 0x950412DE;
  static constexpr uint32_t MAGIC_SWAPPED = 0xDE120495;
  static constexpr uint32_t NOT_FOUND = 0xFFFFFFFF;

  KAMOTextBundle() = default;
  ~KAMOTextBundle() override;
  KAMOTextBundle(const KAMOTextBundle&) = delete;
  KAMOTextBundle& operator=(const KAMOTextBundle&) = delete;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void Reset();
  bool IsLoaded() const { return data_ != nullptr; }
  // Every failed load logs why (naming the source) and leaves the bundle empty.
  bool LoadMO(KAMODataBuffer* buffer, KAMOLuaState* state = nullptr);
  bool LoadFile(const char* fileName, KAMOLuaState* state = nullptr);
  bool LoadBytes(const void* bytes, size_t size, const char* source, KAMOLuaState* state = nullptr);
  // The index of the pair whose message id is the key, or NOT_FOUND.
  uint32_t Lookup(const char* key) const;
  const char* GetTranslatedString(uint32_t index) const;

  // The string hash the catalogue's hash table is built with.
  static uint32_t HashKey(const char* key);

 private:
  static int _load(lua_State* L);
  static int _lookup(lua_State* L);

  uint32_t Word(size_t offset) const;
  // Why the loaded catalogue cannot be used, or "" when it is sound.
  std::string FindFault() const;
  // The NUL-terminated string whose offset is the second word of table
  // entry index; null when it does not lie inside the data.
  const char* EntryString(uint32_t table, uint32_t index) const;

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool swapped_ = false;
  uint32_t idTable_ = 0;
  uint32_t translationTable_ = 0;
  uint32_t hashSize_ = 0;
  uint32_t hashTable_ = 0;
};
