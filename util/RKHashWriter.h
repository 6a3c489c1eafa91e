#pragma once

#include <memory>

#include "util/RKStream.h"

// A write-only stream that computes a checksum or digest of everything
// written to it, and passes the bytes on to its target when it has one. Any
// algorithm can run as an HMAC (RFC 2104).
//
// Use: Open, then SetHMACKey at once if an HMAC is wanted, then any number of
// writes, then Close; GetHash, GetHashSize and GetChecksum then give the
// result, which stays valid until the next Open.
class RKHashWriter : public RKStreamWriter {
 public:
  static constexpr uint32_t MAX_BLOCK_SIZE = 128;
  static constexpr uint32_t MAX_HASH_SIZE = 64;

  ~RKHashWriter() override;

  // Discards any running computation and key and starts a new one; the target
  // may be null. False when the algorithm is not available.
  bool Open(RKStream* target) override;
  // Finishes the computation (and the HMAC) and detaches the target.
  void Close() override;
  // Makes the computation an HMAC with this key. Only right after Open: false,
  // changing nothing, when closed, when data or a key went in already, or when
  // the key is null but not empty.
  bool SetHMACKey(const void* key, uint32_t length);
  bool IsOpen() const { return isOpen_; }

  // Passes the bytes to the target first and hashes exactly what it took.
  // A closed writer takes nothing, so its result stays as it was.
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;
  uint32_t GetCapabilities() override { return target_ ? CAN_WRITE : 0; }
  uint32_t GetCursor() override { return 0; }
  uint32_t GetLength() override { return 0; }

  virtual void FinishHash() = 0;
  // Zeroes the digest and starts the algorithm; false when it is unavailable.
  virtual bool InitHash() = 0;
  virtual uint32_t GetBlockSize() = 0;
  virtual uint32_t GetChecksum() { return 0; }
  virtual const uint8_t* GetHash() = 0;
  virtual uint32_t GetHashSize() = 0;
  virtual void HashBytes(const void* data, uint32_t size) = 0;

 private:
  struct KeyFree {
    uint32_t size;
    void operator()(uint8_t* key) const;
  };
  using KeyPtr = std::unique_ptr<uint8_t, KeyFree>;

  void HashPadded(const uint8_t* key, uint8_t pad);

  RKStream* target_ = nullptr;
  KeyPtr hmacKey_{nullptr, KeyFree{0}};
  bool isOpen_ = false;
  bool fresh_ = false;  // nothing hashed since Open
};
