#pragma once

#include "util/RKStream.h"

// The standard Base64 alphabet with its reverse table (unknown bytes map to 0).
class RKBase64Codec {
 public:
  RKBase64Codec();
  // 4 characters from count (0 to 3) bytes, padded with '='.
  void EncodeBlock(char out[4], const uint8_t* in, uint32_t count) const;
  // Up to 3 bytes from 4 characters; returns the count decoded.
  uint32_t DecodeBlock(uint8_t out[3], const char in[4]) const;

 private:
  uint8_t reverse_[256];
};

// Decodes unbroken 4-character groups. Over a seekable source it reads at
// random; over any other it reads from the start, in order.
class RKBase64Reader : public RKStreamReader {
 public:
  ~RKBase64Reader() override { Close(); }
  void Close() override;
  bool Open(RKStream* source) override;

  uint32_t GetCapabilities() override { return source_ ? CAN_READ | CAN_SEEK : 0; }
  uint32_t GetCursor() override { return cursor_; }
  // The decoded length when the source knows its own, else NO_LENGTH.
  uint32_t GetLength() override;
  bool IsAtEnd() override;
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override {
    cursor_ = offset;
    return 0;
  }

 private:
  bool LoadGroup(uint32_t group, char text[4]);

  RKStream* source_ = nullptr;
  uint32_t sourceStart_ = 0;
  uint32_t cursor_ = 0;
  RKBase64Codec codec_;
  uint8_t block_[3] = {};
  int64_t cachedBlock_ = -1;
  uint32_t blockLength_ = 0;
  uint32_t length_ = NO_LENGTH;
  bool lengthKnown_ = false;
};

// Encodes bytes as Base64 text without line breaks; Close writes the padded
// last group.
class RKBase64Writer : public RKStreamWriter {
 public:
  ~RKBase64Writer() override { Close(); }
  void Close() override;
  bool Open(RKStream* target) override;

  uint32_t GetCapabilities() override { return target_ ? CAN_WRITE : 0; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return cursor_; }
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  RKStream* target_ = nullptr;
  uint32_t cursor_ = 0;
  RKBase64Codec codec_;
  uint8_t pending_[3] = {};
};
