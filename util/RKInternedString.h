#pragma once

#include <cstdint>

// A handle to a process-wide interned copy of a string. Two handles are the
// same string exactly when they hold the same record, so comparing them is a
// pointer comparison. Records are never freed.
class RKInternedString {
 public:
  struct Record {
    char* text;     // owned, NUL-terminated
    uint32_t hash;  // 0 for the empty string
  };

  // The record for the text (null counts as ""), created on first use; null
  // only when a new record cannot be allocated.
  static const Record* Intern(const char* text);

  RKInternedString();  // the empty string
  explicit RKInternedString(const char* text);
  RKInternedString(const RKInternedString& other) = default;
  RKInternedString& operator=(const RKInternedString& other) = default;

  const char* Text() const;
  uint32_t Hash() const;
  const Record* GetRecord() const { return record_; }

  bool operator==(const RKInternedString& other) const { return record_ == other.record_; }
  bool operator!=(const RKInternedString& other) const { return record_ != other.record_; }

 private:
  const Record* record_;
};
