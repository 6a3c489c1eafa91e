#include "gfx/KAMOTextureData.h"

#include <algorithm>
#include <new>

#include "util/RKStream.h"

namespace {

// The first piece read when the stream does not say how much it holds; each
// further piece doubles the block, so memory stays within twice what came.
constexpr uint32_t kFirstPiece = 64 * 1024;

uint32_t readU32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Bytes still to come when the stream knows its length; UINT64_MAX otherwise.
uint64_t remainingBytes(RKStream& stream) {
  uint64_t length = stream.GetLength64();
  if (length == RKStream::NO_LENGTH64) return UINT64_MAX;
  uint64_t cursor = stream.GetCursor64();
  return cursor < length ? length - cursor : 0;
}

// Appends up to size bytes from the stream, in pieces that grow with what
// arrived; false when fewer came.
bool readInto(RKStream& stream, std::vector<uint8_t>& bytes, uint32_t size) {
  const size_t end = bytes.size() + size;
  while (bytes.size() < end) {
    size_t at = bytes.size();
    uint32_t piece = static_cast<uint32_t>(std::min(end - at, std::max<size_t>(at, kFirstPiece)));
    bytes.resize(at + piece);
    uint32_t count = stream.ReadBytes(bytes.data() + at, piece);
    bytes.resize(at + std::min(count, piece));
    if (count < piece) return false;
  }
  return true;
}

const char* noMemory() { return "there is not enough memory for it"; }

}  // namespace

bool KAMOTextureData::IsPowerVR(const uint8_t* bytes, uint32_t count) {
  return bytes && count >= HEADER_SIZE && readU32(bytes + 44) == TAG;
}

uint32_t KAMOTextureData::HeaderValue(uint32_t offset) const {
  return bytes_.size() >= HEADER_SIZE ? readU32(bytes_.data() + offset) : 0;
}

void KAMOTextureData::Clear() { std::vector<uint8_t>().swap(bytes_); }

bool KAMOTextureData::Read(RKStream& stream, std::string& error) {
  Clear();
  error.clear();
  std::vector<uint8_t> block;
  try {
    if (!readInto(stream, block, HEADER_SIZE) || !IsPowerVR(block.data(), uint32_t(block.size()))) {
      error = "no PowerVR header";
      return false;
    }
    // 64 bits: the header's length may be close to 4 GiB.
    const uint64_t dataLength = readU32(block.data() + 20);
    const uint64_t total = HEADER_SIZE + dataLength;
    if (total > MAX_SIZE) {
      error = "its header names " + std::to_string(total) + " bytes, more than the " + std::to_string(MAX_SIZE) +
              " bytes texture data may hold";
      return false;
    }
    // What the stream holds beyond the header bounds the reading, whatever
    // the header says.
    if (!readInto(stream, block, static_cast<uint32_t>(dataLength))) {
      error = "cut short: its header names " + std::to_string(total) + " bytes, " + std::to_string(block.size()) +
              " arrived";
      return false;
    }
  } catch (const std::bad_alloc&) {
    error = noMemory();
    return false;
  }
  bytes_.swap(block);
  return true;
}

bool KAMOTextureData::ReadWhole(RKStream& stream, std::string& error) {
  Clear();
  error.clear();
  const uint64_t remaining = remainingBytes(stream);
  if (remaining != UINT64_MAX && remaining > MAX_SIZE) {
    error = "it holds " + std::to_string(remaining) + " bytes, more than the " + std::to_string(MAX_SIZE) +
            " bytes texture data may hold";
    return false;
  }
  std::vector<uint8_t> block;
  try {
    if (remaining != UINT64_MAX) {
      block.resize(static_cast<size_t>(remaining));
      block.resize(stream.ReadBytes(block.data(), static_cast<uint32_t>(remaining)));
    } else if (readInto(stream, block, MAX_SIZE + 1) || block.size() > MAX_SIZE) {
      error = "it holds more than the " + std::to_string(MAX_SIZE) + " bytes texture data may hold";
      return false;
    }
  } catch (const std::bad_alloc&) {
    error = noMemory();
    return false;
  }
  if (!IsPowerVR(block.data(), uint32_t(block.size()))) {
    error = "no PowerVR header";
    return false;
  }
  bytes_.swap(block);
  return true;
}
