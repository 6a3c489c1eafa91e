#pragma once

#include <cstdio>

#include "util/RKStream.h"

struct RKVfsFile;

// A stream over a file of the virtual file layer, so it reads files inside
// mounted archives as well. It owns its file.
class RKFileStream : public RKStream {
 public:
  // Open modes; the values are shared with the script file stream.
  enum Mode : uint32_t {
    APPEND = 0,             // "a+"
    READ = 1,               // "rb", the file must exist
    READ_WRITE = 2,         // "rb+", the file must exist
    READ_WRITE_AFFIRM = 3,  // "rb+" when the file exists, else created
    READ_WRITE_NEW = 4,     // "wb+", created or truncated
    WRITE = 5,              // "rb+" without reading, the file must exist
  };

  RKFileStream() = default;
  RKFileStream(const RKFileStream&) = delete;
  RKFileStream& operator=(const RKFileStream&) = delete;
  ~RKFileStream() override;

  // Closes any open file first; modes that create a file create its missing
  // directories too.
  bool Open(const char* path, uint32_t mode);
  bool OpenRead(const char* path) { return Open(path, READ); }
  bool OpenWrite(const char* path) { return Open(path, READ_WRITE_NEW); }
  // Creates a new file for writing and reading where nothing stands at the
  // path (a symbolic link there is never followed).
  bool OpenNew(const char* path);
  // False when the file met an error (a write that could not be flushed on a
  // full disk, among others) or could not be closed: what was written may
  // be incomplete.
  bool Close();
  // Flushes and forces the written data to the disk; false on failure.
  bool Sync();
  bool IsOpen() const { return file_ != nullptr; }
  // The C stream of the open plain file; null when none is open or the file
  // lies inside a mounted archive.
  FILE* NativeFile() const;

  void Flush() override;
  uint32_t GetCapabilities() override;
  uint32_t GetCursor() override;
  uint32_t GetLength() override { return length_ < NO_LENGTH ? static_cast<uint32_t>(length_) : NO_LENGTH; }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override;
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;
  // Files may pass 4 GiB; the 32-bit length of such a file is NO_LENGTH.
  uint64_t GetCursor64() override;
  uint64_t GetLength64() override { return length_; }
  int32_t SetCursor64(uint64_t offset) override;

 private:
  RKVfsFile* file_ = nullptr;
  uint64_t length_ = 0;
  uint32_t capabilities_ = 0;
};
