/*
 * Wraps an OpenSSL digest as an RKHashWriter. Each subclass names the algorithm and states its
 * block and digest sizes. The base fetches the algorithm and a context once, and InitHash,
 * HashBytes and FinishHash drive them for every computation.
 */
#pragma once

#include <openssl/types.h>

#include "util/RKHashWriter.h"

// A digest of OpenSSL's libcrypto. The algorithm and its context are fetched
// once per writer and reused by every computation.
class RKHashWriterDigest : public RKHashWriter {
 public:
  ~RKHashWriterDigest() override;
  // The writer owns raw library handles, and a copy would free them twice.
  RKHashWriterDigest(const RKHashWriterDigest&) = delete;
  RKHashWriterDigest& operator=(const RKHashWriterDigest&) = delete;

  void FinishHash() override;
  bool InitHash() override;
  uint32_t GetBlockSize() override { return blockSize_; }
  const uint8_t* GetHash() override { return digest_; }
  uint32_t GetHashSize() override { return hashSize_; }
  void HashBytes(const void* data, uint32_t size) override;

 protected:
  // blockSize and hashSize must match the algorithm and stay within MAX_BLOCK_SIZE and
  // MAX_HASH_SIZE, or SetHMACKey refuses.
  RKHashWriterDigest(const char* name, uint32_t blockSize, uint32_t hashSize);

 private:
  EVP_MD* md_;  // null when the library does not offer the algorithm
  EVP_MD_CTX* ctx_;
  uint32_t blockSize_;
  uint32_t hashSize_;
  // Sized for the largest digest; only the first hashSize_ bytes are meaningful.
  uint8_t digest_[MAX_HASH_SIZE] = {};
};

class RKHashWriterMD5 : public RKHashWriterDigest {
 public:
  RKHashWriterMD5() : RKHashWriterDigest("MD5", 64, 16) {}
};

class RKHashWriterSHA1 : public RKHashWriterDigest {
 public:
  RKHashWriterSHA1() : RKHashWriterDigest("SHA1", 64, 20) {}
};

class RKHashWriterSHA224 : public RKHashWriterDigest {
 public:
  RKHashWriterSHA224() : RKHashWriterDigest("SHA224", 64, 28) {}
};

class RKHashWriterSHA256 : public RKHashWriterDigest {
 public:
  RKHashWriterSHA256() : RKHashWriterDigest("SHA256", 64, 32) {}
};

class RKHashWriterSHA384 : public RKHashWriterDigest {
 public:
  RKHashWriterSHA384() : RKHashWriterDigest("SHA384", 128, 48) {}
};

class RKHashWriterSHA512 : public RKHashWriterDigest {
 public:
  RKHashWriterSHA512() : RKHashWriterDigest("SHA512", 128, 64) {}
};
