/*
 * Loads a gettext message catalogue into a private copy, checks it once, then answers lookups by
 * probing the catalogue's own hash table. LoadFile and LoadMO fetch bytes and pass them to
 * LoadBytes, which reads the header, takes the byte order from the magic word, and refuses the
 * whole catalogue if FindFault finds a hash slot naming a string outside the copy. Every read goes
 * through Word and EntryString, which give 0 or null rather than read past size_. Each load begins
 * with Reset, so a failed load leaves the bundle empty.
 */
#include "text/KAMOTextBundle.h"

#include <cstring>

#include "data/KAMODataBuffer.h"
#include "script/KAMOLogMgr.h"

namespace {

// The magic word and the header words at offsets 12, 16, 20 and 24 are read, so 28 bytes must be
// present.
constexpr size_t kHeaderSize = 28;

uint32_t byteSwapped(uint32_t word) { return __builtin_bswap32(word); }

}  // namespace

KAMOTextBundle::~KAMOTextBundle() { Reset(); }

// The destructor and every load run this, so a refused catalogue never leaves stale offsets
// behind.
void KAMOTextBundle::Reset() {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
  swapped_ = false;
  idTable_ = translationTable_ = hashSize_ = hashTable_ = 0;
}

uint32_t KAMOTextBundle::Word(size_t offset) const {
  // The offset is tested before the subtraction so size_ - offset cannot wrap; an out-of-range
  // read gives 0.
  if (!data_ || offset > size_ || size_ - offset < 4) return 0;
  uint32_t word;
  std::memcpy(&word, data_ + offset, 4);
  // Once a reversed magic word set swapped_, every later word is reversed into host order.
  return swapped_ ? byteSwapped(word) : word;
}

const char* KAMOTextBundle::EntryString(uint32_t table, uint32_t index) const {
  // Entries are 8 bytes, a length word then an offset word; the sum is done in 64 bits so a large
  // table offset or index cannot wrap back into the data, e.g. 0xFFFFFFF8 + 8 stays 0x100000000.
  // The length word is not read.
  uint64_t entry = uint64_t{table} + uint64_t{index} * 8;
  if (entry + 8 > size_) return nullptr;
  uint32_t offset = Word(static_cast<size_t>(entry + 4));
  if (offset >= size_) return nullptr;
  const char* text = reinterpret_cast<const char*>(data_ + offset);
  // The NUL must lie inside the copy, so strcmp and callers stop before its end.
  return std::memchr(text, '\0', size_ - offset) ? text : nullptr;
}

std::string KAMOTextBundle::FindFault() const {
  if (hashSize_ == 0) return "its hash table has no slots";
  // The probe step is taken modulo the size less two.
  if (hashSize_ == 2) return "a hash table of 2 slots cannot be searched";
  // Summed in 64 bits for the same reason as in EntryString.
  if (uint64_t{hashTable_} + uint64_t{hashSize_} * 4 > size_) return "its hash table lies past its end";
  for (uint32_t slot = 0; slot < hashSize_; ++slot) {
    uint32_t pair = Word(hashTable_ + size_t{slot} * 4);
    // Slots hold a pair's index plus one, so 0 marks an empty slot.
    if (pair == 0) continue;
    if (!EntryString(idTable_, pair - 1) || !EntryString(translationTable_, pair - 1)) {
      return "hash slot " + std::to_string(slot) + " names a message outside it";
    }
  }
  return "";
}

bool KAMOTextBundle::LoadBytes(const void* bytes, size_t size, const char* source, KAMOLuaState* state) {
  Reset();
  const char* fault = nullptr;
  // Kept outside the branch because fault may point into its buffer until the log call.
  std::string found;
  if (size < kHeaderSize || !bytes) {
    fault = "it is shorter than a catalogue's header";
  } else {
    // The copy is made before the magic is read, so Word's bounds apply to the header too.
    data_ = new uint8_t[size];
    size_ = size;
    std::memcpy(data_, bytes, size);
    uint32_t magic = Word(0);
    if (magic == MAGIC_SWAPPED) {
      swapped_ = true;
    } else if (magic != MAGIC) {
      fault = "its first word is not a catalogue's magic number";
    }
    if (!fault) {
      idTable_ = Word(12);
      translationTable_ = Word(16);
      hashSize_ = Word(20);
      hashTable_ = Word(24);
      found = FindFault();
      if (!found.empty()) fault = found.c_str();
    }
  }
  if (!fault) return true;
  // Dropping the copy before logging leaves the bundle empty after any refused catalogue.
  Reset();
  kamo_log(state, KAMOTextBundle_BadCatalog_SS, source, fault);
  return false;
}

bool KAMOTextBundle::LoadMO(KAMODataBuffer* buffer, KAMOLuaState* state) {
  // Reset comes first so a null buffer also leaves the bundle empty.
  Reset();
  if (!buffer) return false;
  // The bytes are copied under the buffer's lock: the buffer may change or
  // go away afterwards.
  KAMODataBufferLock lock(*buffer);
  return LoadBytes(lock.Bytes(), lock.Size(), "data buffer", state);
}

bool KAMOTextBundle::LoadFile(const char* fileName, KAMOLuaState* state) {
  Reset();
  if (!fileName) return false;
  KAMOBytes bytes;
  std::string failure;
  if (!KAMODataBuffer::ReadFile(fileName, false, 0, bytes, failure)) {
    // The log names the file, with a general reason when the reader gave none.
    kamo_log(state, KAMOTextBundle_BadCatalog_SS, fileName, failure.empty() ? "it cannot be read" : failure.c_str());
    return false;
  }
  return LoadBytes(bytes.data(), bytes.size(), fileName, state);
}

uint32_t KAMOTextBundle::HashKey(const char* key) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c; ++c) {
    // For "AB": h = 65, then 65 * 16 + 66 = 1106; when the top four bits are set they are folded
    // into bits 4 to 7 and then cleared.
    h = (h << 4) + *c;
    uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

uint32_t KAMOTextBundle::Lookup(const char* key) const {
  // Sizes 0 and 2 would make one of the two modulos below divide by zero.
  if (!data_ || !key || hashSize_ == 0 || hashSize_ == 2) return NOT_FOUND;
  // Double hashing; the probe comes back to its start within hashSize_ steps.
  uint32_t h = HashKey(key);
  uint32_t start = h % hashSize_;
  // With 5 slots and h = 1106: start is 1 and step is 1 + 1106 % 3 = 3, visiting 1, 4, 2, 0, 3.
  uint32_t step = 1 + h % (hashSize_ - 2);
  uint32_t index = start;
  do {
    uint32_t pair = Word(hashTable_ + size_t{index} * 4);
    // An empty slot ends the probe: the key is not in the table.
    if (pair == 0) return NOT_FOUND;
    const char* id = EntryString(idTable_, pair - 1);
    if (id && std::strcmp(id, key) == 0) return pair - 1;
    // Summed in 64 bits so index + step cannot wrap before the modulo.
    index = static_cast<uint32_t>((uint64_t{index} + step) % hashSize_);
  } while (index != start);
  return NOT_FOUND;
}

const char* KAMOTextBundle::GetTranslatedString(uint32_t index) const {
  return data_ ? EntryString(translationTable_, index) : nullptr;
}

void KAMOTextBundle::RegisterInstanceMethods(KAMOLuaState& state) {
  static const luaL_Reg methods[] = {
      {"load", &_load},
      {"lookup", &_lookup},
      {nullptr, nullptr},
  };
  // A null name registers the functions into the table on top of the Lua stack.
  luaL_register(state, nullptr, methods);
}

// load(source) -> whether the catalogue of the data buffer or of the file
// named by the string loaded; the bundle is empty after a failed load
int KAMOTextBundle::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBundle, "U")
  bool loaded = false;
  // A data buffer is tried before a string; any other argument, or a string GetPath turns down,
  // empties the bundle and gives false.
  if (KAMODataBuffer* buffer = state.GetObject<KAMODataBuffer>(2, false)) {
    loaded = self->LoadMO(buffer, &state);
  } else if (state.HasType(2, LUA_TSTRING)) {
    const char* path = state.GetPath(2, "");
    if (path) {
      loaded = self->LoadFile(path, &state);
    } else {
      self->Reset();
    }
  } else {
    self->Reset();
  }
  state.PushBoolean(loaded);
  return 1;
}

// lookup(key) -> the translation and true, or the key and false; nil alone
// for no key
int KAMOTextBundle::_lookup(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextBundle, "U")
  if (lua_isnoneornil(L, 2)) {
    state.PushNil();
    return 1;
  }
  // A non-string key, an unknown key or a pair without a readable translation all give back the
  // argument itself with false, so a script can show the key untranslated.
  const char* key = state.HasType(2, LUA_TSTRING) ? state.GetCString(2, "") : nullptr;
  uint32_t index = key ? self->Lookup(key) : NOT_FOUND;
  const char* translation = index != NOT_FOUND ? self->GetTranslatedString(index) : nullptr;
  if (!translation) {
    state.PushCopyOf(2);
    state.PushBoolean(false);
    return 2;
  }
  state.PushCString(translation);
  state.PushBoolean(true);
  return 2;
}
