/*
 * Keeps one heap record per distinct text for the whole process, in a hash-keyed multimap guarded
 * by a mutex. Intern hashes the text and looks among the records with that hash for an equal
 * string. Only when none matches does it copy the text into a new record on the engine heap.
 * Handles then just hold the record pointer.
 */
#include "util/RKInternedString.h"

#include <cstring>
#include <map>
#include <mutex>

#include "util/RKHeap.h"
#include "util/RKStringHash.h"

namespace {

// Texts that share a hash share a key but keep their own records.
struct InternTable {
  std::mutex lock;
  std::multimap<uint32_t, RKInternedString::Record*> records;
};

InternTable& table() {
  // Never destroyed: handles held by other static objects may still intern
  // (or read records) while the program exits.
  static InternTable* instance = new InternTable;
  return *instance;
}

RKInternedString::Record* newRecord(const char* text, size_t length, uint32_t hash) {
  RKInternedString::Record* record =
      static_cast<RKInternedString::Record*>(rk_malloc(sizeof(RKInternedString::Record)));
  if (!record) return nullptr;
  // One extra byte for the terminating NUL.
  record->text = static_cast<char*>(rk_malloc(length + 1));
  if (!record->text) {
    rk_free(record);
    return nullptr;
  }
  if (length) std::memcpy(record->text, text, length);
  record->text[length] = '\0';
  record->hash = hash;
  return record;
}

}  // namespace

const RKInternedString::Record* RKInternedString::Intern(const char* text) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  // Empty text gets hash 0 without hashing; a non-empty text that hashes to 0 shares that key, and
  // strcmp still tells them apart.
  uint32_t hash = length == 0 ? 0 : rk_fnv1a_hash(RK_FNV1A_SEED, text, static_cast<uint32_t>(length));

  InternTable& t = table();
  // Lookup and insert run under one lock, so two threads interning the same new text get the same
  // record.
  std::lock_guard<std::mutex> guard(t.lock);
  auto range = t.records.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    if (std::strcmp(it->second->text, text) == 0) return it->second;
  }
  Record* record = newRecord(text, length, hash);
  // A failed allocation inserts nothing and returns null, so a later call for that text tries
  // again.
  if (record) t.records.emplace(hash, record);
  return record;
}

RKInternedString::RKInternedString() : record_(Intern(nullptr)) {}

RKInternedString::RKInternedString(const char* text) : record_(Intern(text)) {}

// Falls back to "" and 0 when construction got a null record.
const char* RKInternedString::Text() const { return record_ ? record_->text : ""; }

uint32_t RKInternedString::Hash() const { return record_ ? record_->hash : 0; }
