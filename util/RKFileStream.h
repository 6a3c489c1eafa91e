#pragma once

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
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  void Flush() override;
  uint32_t GetCapabilities() override;
  uint32_t GetCursor() override;
  uint32_t GetLength() override { return length_; }
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override;
  uint32_t WriteBytes(const void* buffer, uint32_t size) override;

 private:
  RKVfsFile* file_ = nullptr;
  uint32_t length_ = 0;
  uint32_t capabilities_ = 0;
};
