/*
 * Supplies RKStream's default no-op operations and its helpers, which drive any stream only
 * through capability checks and the virtual read, write, cursor and length calls. Seeking funnels
 * into Seek64, which checks bounds on unsigned 64-bit targets; copying and string reading move
 * data in 1024-byte pieces on the stack.
 */
#include "util/RKStream.h"

#include <cstdio>
#include <cstring>

#include "util/RKFormat.h"

namespace {
constexpr uint32_t kCopyPiece = 1024;
}

// Streams that lack an operation report zero bytes moved or a failed cursor move.
uint32_t RKStream::ReadBytes(void*, uint32_t) { return 0; }
int32_t RKStream::SetCursor(uint32_t) { return -1; }
uint32_t RKStream::WriteBytes(const void*, uint32_t) { return 0; }

uint32_t RKStream::VPrint(const char* format, va_list args) {
  if (!Can(CAN_WRITE)) return 0;
  // Each piece of formatted text goes to WriteBytes, and the count it accepted is returned to the
  // formatter.
  return rk_vformat(format, args, [this](const char* text, uint32_t length) { return WriteBytes(text, length); });
}

uint32_t RKStream::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  uint32_t result = VPrint(format, args);
  va_end(args);
  return result;
}

int32_t RKStream::Seek(uint32_t offset, uint32_t origin) {
  // From the cursor or the end, a 32-bit offset with its top bit set moves back.
  int64_t wide = origin == SEEK_SET ? int64_t{offset} : int64_t{static_cast<int32_t>(offset)};
  // For SEEK_CUR an offset of 0xFFFFFFF6 thus becomes -10.
  return Seek64(wide, origin);
}

int32_t RKStream::Seek64(int64_t offset, uint32_t origin) {
  if (!Can(CAN_SEEK)) return -1;
  uint64_t cursor = GetCursor64();
  uint64_t length = GetLength64();
  uint64_t target = 0;
  switch (origin) {
    case SEEK_SET:
      target = static_cast<uint64_t>(offset);
      break;
    case SEEK_CUR:
      target = cursor + static_cast<uint64_t>(offset);
      break;
    case SEEK_END:
      if (length == NO_LENGTH64) return -1;
      target = length + static_cast<uint64_t>(offset);
      break;
    default:
      return SetCursor64(0);
  }
  // Backward targets wrap to huge values: cursor 20, length 100 and -30 from the cursor give
  // 2^64-10, above both, so the result is -1.
  if (target > cursor && (length == NO_LENGTH64 || target > length)) return -1;
  return SetCursor64(target);
}

uint32_t RKStream::PeekBytes(void* buffer, uint32_t size) {
  // A stream that cannot seek back would lose what a peek consumed.
  if (!Can(CAN_READ | CAN_SEEK)) return 0;
  uint32_t cursor = GetCursor();
  uint32_t count = ReadBytes(buffer, size);
  // Moving back to the saved cursor never needs a known length, so this seek is not refused by the
  // forward check.
  Seek(cursor, SEEK_SET);
  return count;
}

uint32_t RKStream::WriteStream(RKStream& source) {
  if (!source.Can(CAN_READ) || !Can(CAN_WRITE)) return 0;
  uint8_t piece[kCopyPiece];
  uint32_t total = 0;
  for (;;) {
    uint32_t count = source.ReadBytes(piece, kCopyPiece);
    if (count > 0) {
      uint32_t written = WriteBytes(piece, count);
      total += written;
      if (written < count) break;
    }
    // A piece shorter than requested counts as the end of the source.
    if (count < kCopyPiece) break;
  }
  return total;
}

uint32_t RKStream::WriteStreamSize(RKStream& source, uint32_t size) {
  if (!source.Can(CAN_READ) || !Can(CAN_WRITE)) return 0;
  uint8_t piece[kCopyPiece];
  uint32_t total = 0;
  for (;;) {
    // For size 2500 the pieces ask for 1024, 1024 and 452; once size is reached the request is 0
    // and the empty read ends the loop.
    uint32_t want = size - total < kCopyPiece ? size - total : kCopyPiece;
    uint32_t count = source.ReadBytes(piece, want);
    if (count > 0) total += WriteBytes(piece, count);
    if (count < kCopyPiece) break;
  }
  return total;
}

bool RKStream::ReadBool(bool fallback) {
  uint8_t byte = 0;
  if (ReadBytes(&byte, 1) != 1) return fallback;
  // Any non-zero byte reads as true.
  return byte != 0;
}

uint32_t RKStream::WriteBool(bool value) {
  uint8_t byte = value ? 1 : 0;
  return WriteBytes(&byte, 1);
}

std::string RKStream::ReadString(uint32_t length) {
  // Staged in pieces, so a huge length never sizes a buffer by itself; every
  // requested byte is still consumed, as the cursor must tell.
  std::string result;
  char piece[kCopyPiece];
  bool terminated = false;
  uint32_t remaining = length;
  while (remaining > 0) {
    uint32_t want = remaining < kCopyPiece ? remaining : kCopyPiece;
    uint32_t count = ReadBytes(piece, want);
    if (!terminated) {
      const void* zero = std::memchr(piece, 0, count);
      size_t keep = zero ? static_cast<size_t>(static_cast<const char*>(zero) - piece) : count;
      result.append(piece, keep);
      terminated = zero != nullptr;
    }
    // Bytes after the first zero are still read and dropped: length 10 over "ab" followed by a
    // zero gives "ab" and moves the cursor 10 bytes.
    remaining -= count;
    if (count < want) break;
  }
  return result;
}
