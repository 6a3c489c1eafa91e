/*
 * Base64 coding over RKStream. The codec turns up to 3 bytes into one 4-character group and back.
 * The reader decodes on demand: it finds the block of decoded byte cursor_ at cursor_ / 3 and
 * keeps the last decoded block so that small reads do not reload it. The writer gathers bytes in
 * pending_ and writes a group each time 3 are present; the last, padded group is written only by
 * Close.
 */
#include "util/RKBase64Stream.h"

#include <cstdio>
#include <cstring>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Characters outside the alphabet, '=' included, stay 0 and so decode like 'A'. Padding is
// recognised by comparing the characters themselves.
RKBase64Codec::RKBase64Codec() {
  std::memset(reverse_, 0, sizeof reverse_);
  for (uint8_t i = 0; i < 64; ++i) reverse_[static_cast<uint8_t>(kAlphabet[i])] = i;
}

// One byte yields two characters and "==", and two bytes yield three and "=". Example: 0x4D gives
// bits 0x4D0000 and indexes 19 and 16, so the output is "TQ==".
void RKBase64Codec::EncodeBlock(char out[4], const uint8_t* in, uint32_t count) const {
  std::memcpy(out, "====", 4);
  if (count == 0) return;
  uint32_t bits = static_cast<uint32_t>(in[0]) << 16;
  if (count >= 2) bits |= static_cast<uint32_t>(in[1]) << 8;
  if (count >= 3) bits |= in[2];
  out[0] = kAlphabet[(bits >> 18) & 63];
  out[1] = kAlphabet[(bits >> 12) & 63];
  if (count >= 2) out[2] = kAlphabet[(bits >> 6) & 63];
  if (count >= 3) out[3] = kAlphabet[bits & 63];
}

// Returns the count of real bytes: '=' in the first place gives 0, in the third gives 1, in the
// fourth gives 2, and otherwise 3. The reader's length and stop logic rely on this count.
uint32_t RKBase64Codec::DecodeBlock(uint8_t out[3], const char in[4]) const {
  std::memset(out, 0, 3);
  uint32_t a = reverse_[static_cast<uint8_t>(in[0])] & 63;
  uint32_t b = reverse_[static_cast<uint8_t>(in[1])] & 63;
  uint32_t c = reverse_[static_cast<uint8_t>(in[2])] & 63;
  uint32_t d = reverse_[static_cast<uint8_t>(in[3])] & 63;
  if (in[0] == '=') return 0;
  out[0] = static_cast<uint8_t>((a << 2) | (b >> 4));
  if (in[2] == '=') return 1;
  out[1] = static_cast<uint8_t>((b << 4) | (c >> 2));
  if (in[3] == '=') return 2;
  out[2] = static_cast<uint8_t>((c << 6) | d);
  return 3;
}

void RKBase64Reader::Close() {
  source_ = nullptr;
  cursor_ = 0;
  cachedBlock_ = -1;
  blockLength_ = 0;
  lengthKnown_ = false;
}

bool RKBase64Reader::Open(RKStream* source) {
  Close();
  if (!source) return false;
  source_ = source;
  sourceStart_ = source->GetCursor();
  return true;
}

// Group g starts 4 * g characters after the position where Open found the source. Because of the
// "====" preset, a failed read decodes as no bytes, which stops ReadBytes. A source that cannot
// seek simply yields its next four characters.
bool RKBase64Reader::LoadGroup(uint32_t group, char text[4]) {
  std::memcpy(text, "====", 4);
  uint64_t position = sourceStart_ + 4ull * group;
  // A source that cannot seek is read in order; one that can must reach the group.
  if (source_->Can(CAN_SEEK) &&
      (position > UINT32_MAX || source_->Seek(static_cast<uint32_t>(position), SEEK_SET) != 0)) {
    return false;
  }
  return source_->ReadBytes(text, 4) > 0;
}

// Needs a seekable source of known length. Example: 8 characters after the start give (8 + 3) / 4
// = 2 groups; if the last one is "TQ==" it holds 1 byte, so the length is 3 + 1 = 4. The cursor is
// restored because LoadGroup seeks.
uint32_t RKBase64Reader::GetLength() {
  if (!source_) return 0;
  if (lengthKnown_) return length_;
  uint32_t sourceLength = source_->GetLength();
  if (sourceLength == NO_LENGTH || !source_->Can(CAN_SEEK) || sourceLength < sourceStart_) return NO_LENGTH;
  uint32_t groups = (sourceLength - sourceStart_ + 3) / 4;
  length_ = 0;
  if (groups > 0) {
    // Only the last group can be short; its padding tells by how much.
    uint32_t restore = source_->GetCursor();
    char text[4];
    uint8_t bytes[3];
    LoadGroup(groups - 1, text);
    length_ = (groups - 1) * 3 + codec_.DecodeBlock(bytes, text);
    source_->Seek(restore, SEEK_SET);
  }
  lengthKnown_ = true;
  return length_;
}

bool RKBase64Reader::IsAtEnd() {
  uint32_t length = GetLength();
  return length != NO_LENGTH && cursor_ >= length;
}

// Example: cursor_ 4 is offset 1 of block 1. The loop stops when the offset lies past a short
// block's bytes, and also after copying from a short block, since only the final group can be
// short.
uint32_t RKBase64Reader::ReadBytes(void* buffer, uint32_t size) {
  if (!source_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t count = 0;
  while (count < size) {
    uint32_t block = cursor_ / 3;
    if (block != cachedBlock_) {
      char text[4];
      LoadGroup(block, text);
      blockLength_ = codec_.DecodeBlock(block_, text);
      cachedBlock_ = block;
    }
    uint32_t offset = cursor_ % 3;
    if (offset >= blockLength_) break;
    uint32_t take = blockLength_ - offset < size - count ? blockLength_ - offset : size - count;
    std::memcpy(out + count, block_ + offset, take);
    count += take;
    cursor_ += take;
    if (blockLength_ < 3) break;
  }
  return count;
}

// cursor_ % 3 is the number of bytes still waiting in pending_. They reach the target only here.
void RKBase64Writer::Close() {
  if (target_ && cursor_ % 3 != 0) {
    char text[4];
    codec_.EncodeBlock(text, pending_, cursor_ % 3);
    target_->WriteBytes(text, 4);
  }
  target_ = nullptr;
  cursor_ = 0;
}

bool RKBase64Writer::Open(RKStream* target) {
  Close();
  if (!target) return false;
  target_ = target;
  return true;
}

// Example: with cursor_ at 2, writing 4 bytes completes the pending block with 1 byte and writes
// it, then fills and writes a new block with 3. A failed group write stops the loop before those
// bytes are counted.
uint32_t RKBase64Writer::WriteBytes(const void* buffer, uint32_t size) {
  if (!target_) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t taken = 0;
  while (taken < size) {
    uint32_t position = cursor_ % 3;
    uint32_t count = 3 - position < size - taken ? 3 - position : size - taken;
    std::memcpy(pending_ + position, in + taken, count);
    if (position + count == 3) {
      char text[4];
      codec_.EncodeBlock(text, pending_, 3);
      // The bytes of a block that could not be written are not taken.
      if (target_->WriteBytes(text, 4) != 4) break;
    }
    cursor_ += count;
    taken += count;
  }
  return taken;
}
