#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// The engine's owned string: a std::string with formatting, number and
// Base64 helpers.
class RKString : public std::string {
 public:
  using std::string::string;
  RKString() = default;
  RKString(const std::string& text) : std::string(text) {}

  RKString& AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  RKString& AppendFormatV(const char* format, va_list args);

  // Radix 8 gives octal, 16 eight upper-case hex digits, anything else decimal.
  static RKString FromInt(int value, int radix);

  // Replaces the string with the Base64 text of the data.
  void Base64Encode(const void* data, uint32_t size);
  // Decodes the string's Base64 text into out; returns the bytes decoded.
  uint32_t Base64Decode(void* out, uint32_t size) const;
};
