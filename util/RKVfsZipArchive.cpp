#include "util/RKVfsZipArchive.h"

// Archive reading is not available yet: every open fails cleanly, so mounting
// reports failure and nothing reads from a half-made archive.

RKVfsZipDirEntry::~RKVfsZipDirEntry() {
  while (firstChild) {
    RKVfsZipDirEntry* next = firstChild->nextSibling;
    delete firstChild;
    firstChild = next;
  }
  while (firstFile) {
    RKVfsZipFileEntry* next = firstFile->next;
    delete firstFile;
    firstFile = next;
  }
}

RKVfsZipArchive::~RKVfsZipArchive() { delete root_; }

int RKVfsZipArchive::Open(const char*) { return -1; }
RKVfsZipDirEntry* RKVfsZipArchive::FindDir(const char*) const { return nullptr; }
RKVfsZipFileEntry* RKVfsZipArchive::FindFile(const char*) const { return nullptr; }

struct RKVfsZipStream::Impl {};

RKVfsZipStream* RKVfsZipStream::Open(const std::shared_ptr<RKVfsZipArchive>&, const char*) { return nullptr; }
RKVfsZipStream::~RKVfsZipStream() { Close(); }
uint32_t RKVfsZipStream::Read(void*, uint32_t) { return 0; }
int RKVfsZipStream::Seek(long, int) { return -1; }
int RKVfsZipStream::UngetChar(uint8_t) { return -1; }
bool RKVfsZipStream::IsAtEnd() const { return true; }
uint32_t RKVfsZipStream::Tell() const { return 0; }
void RKVfsZipStream::Close() {
  delete impl_;
  impl_ = nullptr;
}
