#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// A zip archive read as a read-only directory tree. The central directory is
// read once, at Open; lookups never touch the archive file again. Only the
// single-disk, 32-bit form is read, with stored and deflated entries.

struct RKVfsZipFileEntry {
  std::string name;  // last path component
  uint32_t localHeaderOffset = 0;
  uint32_t crc32 = 0;  // kept, never compared with the data
  uint16_t flags = 0;
  uint16_t compressionMethod = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  RKVfsZipFileEntry* next = nullptr;
};

// A directory node. It owns its children and files; each list runs in the
// reverse order of first appearance in the central directory.
struct RKVfsZipDirEntry {
  std::string name;  // component with its trailing '/', empty for the root
  RKVfsZipDirEntry* nextSibling = nullptr;
  RKVfsZipDirEntry* firstChild = nullptr;
  RKVfsZipFileEntry* firstFile = nullptr;
  ~RKVfsZipDirEntry();
};

class RKVfsZipArchive {
 public:
  static constexpr uint16_t METHOD_STORED = 0;
  static constexpr uint16_t METHOD_DEFLATED = 8;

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
  void AddEntry(const std::string& path, const RKVfsZipFileEntry& fields);
  RKVfsZipDirEntry* FindChild(const RKVfsZipDirEntry* node, const char* component, size_t length) const;
  static std::string ChildKey(const RKVfsZipDirEntry* node, const char* component, size_t length);

  std::string fileName_;
  RKVfsZipDirEntry* root_ = nullptr;
  // Every directory by its parent and case-folded name: an archive may hold
  // tens of thousands of folders side by side, and scanning the siblings for
  // each would make mounting quadratic.
  std::unordered_map<std::string, RKVfsZipDirEntry*> children_;
};

// One open archive entry. It keeps its archive alive while it is open, so an
// unmount only affects later opens. Entries up to 8192 bytes are loaded whole
// at open; larger ones are read through two cached 2048-byte blocks.
class RKVfsZipStream {
 public:
  static constexpr uint32_t WHOLE_LOAD_LIMIT = 8192;
  static constexpr uint32_t BLOCK_SIZE = 2048;
  static constexpr uint32_t MAX_UNGET = 32;

  // Null when the entry is missing, unreadable or of an unknown method.
  static RKVfsZipStream* Open(const std::shared_ptr<RKVfsZipArchive>& archive, const char* path);
  ~RKVfsZipStream();
  RKVfsZipStream(const RKVfsZipStream&) = delete;
  RKVfsZipStream& operator=(const RKVfsZipStream&) = delete;

  uint32_t Read(void* buffer, uint32_t size);
  // Within the entry: 0, or -1 for a target beyond its end.
  int Seek(long offset, int whence);
  // Pushes a byte back (up to 32); -1 at the entry's start or when full.
  int UngetChar(uint8_t byte);
  bool IsAtEnd() const;
  uint32_t Tell() const;
  void Close();

  bool IsLoadedWhole() const;
  // How many times the inflater went back to the entry's start.
  uint32_t GetRestartCount() const;

 private:
  RKVfsZipStream() = default;
  struct Impl;
  Impl* impl_ = nullptr;
};
