/*
 * Wraps a file of the virtual file layer as a stream. Open picks a mode string from a table by
 * whether the file already exists. The stream then keeps its own length, seeded from the file's
 * size and raised by each write that ends past it. Reads, seeks and cursors pass straight to the
 * virtual layer, and Close reports both an earlier stream error and a failed close.
 */
#include "util/RKFileStream.h"

#include <climits>
#include <cstdio>
#include <string>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

struct ModeInfo {
  const char* existing;  // mode string when the file exists
  const char* missing;   // mode string otherwise; null when it must exist
  uint32_t capabilities;
  bool truncates;
};

constexpr uint32_t kAll = RKStream::CAN_READ | RKStream::CAN_WRITE | RKStream::CAN_SEEK;

// Indexed by the Mode value, so the rows must stay in enum order. A null missing string makes Open
// fail when the file is absent, as for READ.
const ModeInfo kModes[] = {
    {"a+", "a+", kAll, false},                                          // APPEND
    {"rb", nullptr, RKStream::CAN_READ | RKStream::CAN_SEEK, false},    // READ
    {"rb+", nullptr, kAll, false},                                      // READ_WRITE
    {"rb+", "wb+", kAll, false},                                        // READ_WRITE_AFFIRM
    {"wb+", "wb+", kAll, true},                                         // READ_WRITE_NEW
    {"rb+", nullptr, RKStream::CAN_WRITE | RKStream::CAN_SEEK, false},  // WRITE
};

// The absolute directory part of path, with every missing parent created.
bool makeParentDirectories(const char* path) {
  std::string absolute = RKVfsFileSystem::Get().GetAbsoluteFilePath(path);
  size_t slash = absolute.find_last_of('/');
  if (slash == std::string::npos) return true;
  return rk_mkdir(absolute.substr(0, slash + 1).c_str()) == 0;
}

}  // namespace

RKFileStream::~RKFileStream() { Close(); }

bool RKFileStream::Open(const char* path, uint32_t mode) {
  Close();
  if (!path || !*path) return false;
  if (mode >= sizeof kModes / sizeof kModes[0]) return false;
  const ModeInfo& info = kModes[mode];

  RKVfsStat st;
  // A directory at the path counts as missing, so the missing mode string is chosen for it.
  bool exists = rk_stat(path, &st) == 0 && st.exists && !st.isDirectory;
  const char* modeString = exists ? info.existing : info.missing;
  if (!modeString) return false;
  // Only the "w" modes create parent directories; APPEND's "a+" does not, although it may create
  // the file.
  if (modeString[0] == 'w' && !makeParentDirectories(path)) return false;

  file_ = rk_fopen(path, modeString);
  if (!file_) return false;
  // A truncating mode or a new file starts at length 0; otherwise the stat size seeds it.
  length_ = exists && !info.truncates ? st.size : 0;
  capabilities_ = info.capabilities;
  return true;
}

bool RKFileStream::OpenNew(const char* path) {
  Close();
  if (!path || !*path) return false;
  file_ = rk_fcreate_new(path);
  if (!file_) return false;
  length_ = 0;
  capabilities_ = kAll;
  return true;
}

bool RKFileStream::Close() {
  // fclose flushes what is buffered: a full disk shows here, if not before.
  bool healthy = !file_ || rk_ferror(file_) == 0;
  // The file is closed and forgotten even when an error was already recorded, so the stream never
  // stays half open.
  bool closed = !file_ || rk_fclose(file_) == 0;
  file_ = nullptr;
  length_ = 0;
  return healthy && closed;
}

FILE* RKFileStream::NativeFile() const { return file_ ? rk_vfs_native_file(file_) : nullptr; }

bool RKFileStream::Sync() {
  FILE* native = NativeFile();
  return native && platform_sync_file(native) == 0;
}

void RKFileStream::Flush() { rk_fflush(file_); }

uint32_t RKFileStream::GetCapabilities() { return file_ ? capabilities_ : 0; }

uint32_t RKFileStream::GetCursor() {
  uint64_t cursor = GetCursor64();
  // A cursor at or past NO_LENGTH saturates to NO_LENGTH. A failed ftell of -1 becomes the largest
  // 64-bit value, and so NO_LENGTH too.
  return cursor < NO_LENGTH ? static_cast<uint32_t>(cursor) : NO_LENGTH;
}

uint64_t RKFileStream::GetCursor64() { return static_cast<uint64_t>(rk_ftell(file_)); }

uint32_t RKFileStream::ReadBytes(void* buffer, uint32_t size) {
  return static_cast<uint32_t>(rk_fread(buffer, 1, size, file_));
}

int32_t RKFileStream::SetCursor(uint32_t offset) { return SetCursor64(offset); }

int32_t RKFileStream::SetCursor64(uint64_t offset) {
  // Offsets beyond long cannot reach fseek and fail with -1 rather than being truncated.
  if (offset > static_cast<uint64_t>(LONG_MAX)) return -1;
  return rk_fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 ? 0 : -1;
}

uint32_t RKFileStream::WriteBytes(const void* buffer, uint32_t size) {
  uint32_t written = static_cast<uint32_t>(rk_fwrite(buffer, 1, size, file_));
  long position = rk_ftell(file_);
  // The length follows the furthest position a write reached. A failed ftell (-1) or a position of
  // 0 leaves it as it was.
  if (position > 0 && static_cast<uint64_t>(position) > length_) length_ = static_cast<uint64_t>(position);
  return written;
}
