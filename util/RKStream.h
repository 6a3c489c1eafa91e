#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>

// The engine's byte-stream interface. Cursors and lengths are unsigned 32-bit
// byte offsets; NO_LENGTH means the stream does not know its length. The
// non-virtual helpers are built on the virtual operations only, so they work
// on every stream.
class RKStream {
 public:
  static constexpr uint32_t CAN_READ = 1;
  static constexpr uint32_t CAN_WRITE = 2;
  static constexpr uint32_t CAN_SEEK = 4;
  static constexpr uint32_t NO_LENGTH = 0xFFFFFFFFu;

  virtual void Flush() {}
  virtual uint32_t GetCapabilities() = 0;
  virtual uint32_t GetCursor() = 0;
  virtual uint32_t GetLength() { return NO_LENGTH; }
  virtual bool IsAtEnd() { return GetCursor() == GetLength(); }
  virtual uint32_t ReadBytes(void* buffer, uint32_t size);
  // 0 on success, -1 when the stream cannot move there.
  virtual int32_t SetCursor(uint32_t offset);
  virtual uint32_t WriteBytes(const void* buffer, uint32_t size);
  virtual ~RKStream() = default;

  // The same with 64-bit offsets, for streams that may pass 4 GiB (files);
  // every other stream answers with its 32-bit values. NO_LENGTH64: unknown.
  static constexpr uint64_t NO_LENGTH64 = UINT64_MAX;
  virtual uint64_t GetCursor64() { return GetCursor(); }
  virtual uint64_t GetLength64() {
    uint32_t length = GetLength();
    return length == NO_LENGTH ? NO_LENGTH64 : length;
  }
  virtual int32_t SetCursor64(uint64_t offset) {
    return offset > UINT32_MAX ? -1 : SetCursor(static_cast<uint32_t>(offset));
  }

  bool Can(uint32_t capabilities) { return (GetCapabilities() & capabilities) == capabilities; }

  // printf-style text; the result is what WriteBytes accepted.
  uint32_t VPrint(const char* format, va_list args);
  uint32_t Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Origin is SEEK_SET, SEEK_CUR or SEEK_END (any other origin goes to 0).
  // Moving forwards needs a known length; 0 on success, -1 otherwise.
  int32_t Seek(uint32_t offset, uint32_t origin);
  // The same over 64-bit offsets; offset is signed for SEEK_CUR and SEEK_END.
  int32_t Seek64(int64_t offset, uint32_t origin);
  // Reads without moving the cursor; needs a readable, seekable stream.
  uint32_t PeekBytes(void* buffer, uint32_t size);

  // Copy from another stream; the result is the number of bytes written.
  uint32_t WriteStream(RKStream& source);
  uint32_t WriteStreamSize(RKStream& source, uint32_t size);

  bool ReadBool(bool fallback);
  uint32_t WriteBool(bool value);
  // Up to length bytes, cut at the first zero byte.
  std::string ReadString(uint32_t length);

  // Typed values, as their bytes lie in memory (little-endian here).
  template <typename T>
  bool Read(T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    return ReadBytes(&value, sizeof(T)) == sizeof(T);
  }
  // The value read, or fallback when the stream holds too few bytes.
  template <typename T>
  T ReadValue(T fallback) {
    T value;
    return Read(value) ? value : fallback;
  }
  template <typename T>
  bool Write(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    return WriteBytes(&value, sizeof(T)) == sizeof(T);
  }
};

// A stream that decodes what it reads from a source stream. It never owns the
// source.
class RKStreamReader : public RKStream {
 public:
  virtual void Close() = 0;
  virtual bool Open(RKStream* source) = 0;
};

// A stream that encodes what is written to it into a target stream. It never
// owns the target.
class RKStreamWriter : public RKStream {
 public:
  virtual void Close() = 0;
  virtual bool Open(RKStream* target) = 0;
};
