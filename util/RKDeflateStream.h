#pragma once

#include <zlib.h>

#include "util/RKStream.h"

// Inflates what it reads from the source (raw deflate by default). It can
// seek: reading forwards inflates each 2048-byte block once, the previous
// block stays at hand, and any other backward move restarts the inflater.
class RKDeflateReader : public RKStreamReader {
 public:
  static constexpr uint32_t BLOCK_SIZE = 2048;

  ~RKDeflateReader() override { Close(); }
  void Close() override;
  bool Open(RKStream* source) override;
  // zlib's window bits for the next Open; -15 is raw deflate.
  void SetWindowBits(int windowBits) { windowBits_ = windowBits; }

  uint32_t GetCapabilities() override { return source_ ? CAN_READ | CAN_SEEK : 0; }
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return knownEnd_ > furthest_ ? knownEnd_ : furthest_; }
  bool IsAtEnd() override { return endKnown_ && cursor_ >= knownEnd_; }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override {
    cursor_ = offset;
    return 0;
  }

  // How many times the inflater went back to the start of the data.
  uint32_t GetRestartCount() const { return restarts_; }

 private:
  struct Slot {
    int64_t blockIndex = -1;
    uint32_t blockStart = 0;
    uint32_t blockLength = 0;
    uint8_t* blockData = nullptr;
  };

  bool MakeCurrent(uint32_t block);
  bool Restart();
  void InflateInto(Slot& slot);

  RKStream* source_ = nullptr;
  uint32_t sourceStart_ = 0;
  uint32_t cursor_ = 0;
  uint32_t knownEnd_ = 0;
  bool endKnown_ = false;
  bool streamEnded_ = false;
  uint32_t furthest_ = 0;
  z_stream inflater_{};
  bool inflaterLive_ = false;
  int windowBits_ = -15;
  uint8_t* input_ = nullptr;
  uint8_t* output_ = nullptr;
  Slot slots_[2];
  int64_t decodedBlock_ = -1;
  uint32_t restarts_ = 0;
};

// Deflates what is written to it into the target (raw deflate, level 9 by
// default). Close writes the end of the data.
class RKDeflateWriter : public RKStreamWriter {
 public:
  ~RKDeflateWriter() override { Close(); }
  void Close() override;
  bool Open(RKStream* target) override;
  // Settings for the next Open.
  void SetLevel(int level) { level_ = level; }
  void SetWindowBits(int windowBits) { windowBits_ = windowBits; }

  uint32_t GetCapabilities() override { return target_ ? CAN_WRITE : 0; }
  // Input bytes taken so far.
  uint32_t GetCursor() override { return cursor_; }
  uint32_t GetLength() override { return cursor_; }
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  uint32_t Deflate(const void* buffer, uint32_t size, int flush);

  RKStream* target_ = nullptr;
  uint32_t cursor_ = 0;
  z_stream deflater_{};
  int level_ = 9;
  int windowBits_ = -15;
};
