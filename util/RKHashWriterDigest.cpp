#include "util/RKHashWriterDigest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

// A missing algorithm shows as a failed Open, so the library's error entry
// for the failed fetch is not left behind for unrelated callers.
EVP_MD* fetchDigest(const char* name) {
  ERR_set_mark();
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  ERR_pop_to_mark();
  return md;
}

}  // namespace

RKHashWriterDigest::RKHashWriterDigest(const char* name, uint32_t blockSize, uint32_t hashSize)
    : md_(fetchDigest(name)), ctx_(EVP_MD_CTX_new()), blockSize_(blockSize), hashSize_(hashSize) {}

RKHashWriterDigest::~RKHashWriterDigest() {
  EVP_MD_CTX_free(ctx_);
  EVP_MD_free(md_);
}

bool RKHashWriterDigest::InitHash() {
  std::memset(digest_, 0, sizeof(digest_));
  return md_ && ctx_ && EVP_DigestInit_ex(ctx_, md_, nullptr) == 1;
}

void RKHashWriterDigest::HashBytes(const void* data, uint32_t size) { EVP_DigestUpdate(ctx_, data, size); }

void RKHashWriterDigest::FinishHash() {
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx_, digest_, &size);
}
