#include "util/RKHashWriter.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "util/RKHeap.h"

// Key material is wiped before its memory goes back to the heap.
void RKHashWriter::KeyFree::operator()(uint8_t* key) const {
  OPENSSL_cleanse(key, size);
  rk_free(key);
}

// Derived classes free their own contexts; the key frees itself.
RKHashWriter::~RKHashWriter() = default;

bool RKHashWriter::Open(RKStream* target) {
  Close();
  if (!InitHash()) return false;
  target_ = target;
  isOpen_ = true;
  fresh_ = true;
  return true;
}

void RKHashWriter::Close() {
  if (isOpen_) {
    FinishHash();
    if (hmacKey_) {
      // The outer hash: key XOR opad, then the inner digest.
      uint8_t inner[MAX_HASH_SIZE];
      uint32_t hashSize = GetHashSize();
      std::memcpy(inner, GetHash(), hashSize);
      InitHash();
      HashPadded(hmacKey_.get(), 0x5c);
      HashBytes(inner, hashSize);
      FinishHash();
    }
  }
  hmacKey_.reset();
  isOpen_ = false;
  fresh_ = false;
  target_ = nullptr;
}

bool RKHashWriter::SetHMACKey(const void* key, uint32_t length) {
  if (!isOpen_ || !fresh_ || (!key && length)) return false;
  uint32_t blockSize = GetBlockSize();
  uint32_t hashSize = GetHashSize();
  if (blockSize == 0 || blockSize > MAX_BLOCK_SIZE || hashSize > MAX_HASH_SIZE) return false;
  KeyPtr stored(static_cast<uint8_t*>(rk_calloc(blockSize, 1)), KeyFree{blockSize});
  if (!stored) return false;
  if (length > blockSize) {
    // A long key is replaced by its digest; on the checksums (4-byte digest,
    // 1-byte block) only the digest's first byte remains.
    InitHash();
    HashBytes(key, length);
    FinishHash();
    std::memcpy(stored.get(), GetHash(), std::min(hashSize, blockSize));
    InitHash();
  } else if (length) {
    std::memcpy(stored.get(), key, length);
  }
  hmacKey_ = std::move(stored);
  HashPadded(hmacKey_.get(), 0x36);
  fresh_ = false;
  return true;
}

void RKHashWriter::HashPadded(const uint8_t* key, uint8_t pad) {
  uint8_t padded[MAX_BLOCK_SIZE];
  uint32_t blockSize = GetBlockSize();
  for (uint32_t i = 0; i < blockSize; ++i) padded[i] = key[i] ^ pad;
  HashBytes(padded, blockSize);
  OPENSSL_cleanse(padded, blockSize);
}

uint32_t RKHashWriter::WriteBytes(const void* buffer, uint32_t size) {
  if (!isOpen_ || !buffer || size == 0) return 0;
  uint32_t count = target_ ? std::min(target_->WriteBytes(buffer, size), size) : size;
  if (count) {
    HashBytes(buffer, count);
    fresh_ = false;
  }
  return count;
}
