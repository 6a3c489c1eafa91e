/*
 * Adds printf-style appending, integer formatting and Base64 conversion to the engine string,
 * encoding through an in-memory stream and decoding from a byte stream laid over the string's own
 * characters.
 */
#include "util/RKString.h"

#include <cstring>

#include "util/RKBase64Stream.h"
#include "util/RKByteStream.h"
#include "util/RKFormat.h"
#include "util/RKMemStream.h"

RKString& RKString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
  return *this;
}

RKString& RKString::AppendFormatV(const char* format, va_list args) {
  rk_vformat(format, args, [this](const char* text, uint32_t length) {
    // The text runs up to its terminating zero, as a C string would.
    append(text, strnlen(text, length));
    // Reports the whole piece as taken even when a zero byte cut the appended text short.
    return length;
  });
  return *this;
}

RKString RKString::FromInt(int value, int radix) {
  RKString text;
  if (radix == 8) return text.AppendFormat("%o", static_cast<unsigned>(value));
  // Eight digits with zero padding: 255 gives 000000FF, -1 gives FFFFFFFF.
  if (radix == 16) return text.AppendFormat("%08X", static_cast<unsigned>(value));
  return text.AppendFormat("%i", value);
}

void RKString::Base64Encode(const void* data, uint32_t size) {
  clear();
  if (size == 0 || !data) return;
  RKMemStream text;
  RKBase64Writer writer;
  writer.Open(&text);
  writer.WriteBytes(data, size);
  writer.Close();
  resize(text.GetLength());
  // Rewinds the memory stream so the encoded text can be copied into the resized string.
  text.SetCursor(0);
  text.ReadBytes(&(*this)[0], text.GetLength());
}

uint32_t RKString::Base64Decode(void* out, uint32_t size) const {
  if (!out || empty()) return 0;
  RKByteStream text;
  uint32_t length = static_cast<uint32_t>(this->size());
  text.SetBuffer(const_cast<char*>(data()), length, length);
  RKBase64Reader reader;
  reader.Open(&text);
  return reader.ReadBytes(out, size);
}
