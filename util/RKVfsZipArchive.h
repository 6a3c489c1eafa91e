#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A zip archive read as a read-only directory tree. The central directory is
// read once, at Open; lookups never touch the archive file again.

struct RKVfsZipFileEntry {
  std::string name;  // last path component
  uint32_t localHeaderOffset = 0;
  uint32_t crc32 = 0;
  uint16_t compressionMethod = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  RKVfsZipFileEntry* next = nullptr;
};

struct RKVfsZipDirEntry {
  std::string name;  // component with its trailing '/', empty for the root
  RKVfsZipDirEntry* nextSibling = nullptr;
  RKVfsZipDirEntry* firstChild = nullptr;
  RKVfsZipFileEntry* firstFile = nullptr;
  ~RKVfsZipDirEntry();
};

class RKVfsZipArchive {
 public:
  RKVfsZipArchive() = default;
  ~RKVfsZipArchive();
  RKVfsZipArchive(const RKVfsZipArchive&) = delete;
  RKVfsZipArchive& operator=(const RKVfsZipArchive&) = delete;

  // Reads the archive's index: 0 or -1.
  int Open(const char* path);
  // Paths are relative to the archive root and may start with '/'; matching
  // is case-insensitive. FindDir of a file path finds its directory part.
  RKVfsZipDirEntry* FindDir(const char* path) const;
  RKVfsZipFileEntry* FindFile(const char* path) const;

  const std::string& FileName() const { return fileName_; }
  RKVfsZipDirEntry* Root() const { return root_; }

 private:
  std::string fileName_;
  RKVfsZipDirEntry* root_ = nullptr;
};

// One open archive entry. It keeps its archive alive while it is open.
class RKVfsZipStream {
 public:
  static RKVfsZipStream* Open(const std::shared_ptr<RKVfsZipArchive>& archive, const char* path);
  ~RKVfsZipStream();

  uint32_t Read(void* buffer, uint32_t size);
  int Seek(long offset, int whence);
  int UngetChar(uint8_t byte);
  bool IsAtEnd() const;
  uint32_t Tell() const;
  void Close();

 private:
  RKVfsZipStream() = default;
  struct Impl;
  Impl* impl_ = nullptr;
};
