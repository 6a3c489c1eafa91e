/*
 * Wraps C stdio behind a handle that holds either a FILE* (a real file, pipe, temporary file or
 * standard stream) or a stream over an archive entry. Each rk_ call branches on isArchiveEntry.
 * Paths are made absolute by the file system singleton, and a path inside a mount opens an archive
 * entry only for modes starting with 'r'. Write-side calls return failure values on archive
 * entries. rk_vfs_initialize must run before rk_stdin, rk_stdout or rk_stderr are used.
 * rk_vfs_finalize flushes and frees those wrappers without closing their streams.
 */
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsZipArchive.h"

// A handle: either a C stream on a real file or an open archive entry.
struct RKVfsFile {
  bool isArchiveEntry = false;
  // This selects pclose instead of fclose in rk_fclose.
  bool isPipe = false;
  bool ownsFile = true;  // the standard-stream wrappers never close theirs
  FILE* file = nullptr;
  // This is owned by the handle and deleted by rk_fclose.
  RKVfsZipStream* entry = nullptr;

  int Open(const char* path, const char* mode);
};

RKVfsFile* rk_stdin = nullptr;
RKVfsFile* rk_stdout = nullptr;
RKVfsFile* rk_stderr = nullptr;

namespace {

RKVfsFile* wrapStandardStream(FILE* stream) {
  auto* f = new RKVfsFile;
  f->file = stream;
  f->ownsFile = false;
  return f;
}

// Takes the pointer by reference so the global is reset to null. The stream is only flushed, never
// closed.
void releaseStandardStream(RKVfsFile*& f) {
  if (!f) return;
  std::fflush(f->file);
  delete f;
  f = nullptr;
}

// A null stream gives a null handle, so a failed popen or tmpfile reads as failure to the caller.
RKVfsFile* plainHandle(FILE* stream, bool isPipe) {
  if (!stream) return nullptr;
  auto* f = new RKVfsFile;
  f->file = stream;
  f->isPipe = isPipe;
  return f;
}

}  // namespace

int RKVfsFile::Open(const char* path, const char* mode) {
  if (!path || !mode) return -1;
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  std::string absolute = fs.GetAbsoluteFilePath(path);
  if (auto mount = fs.FindVirtualDirectory(absolute)) {
    // Only the first character of the mode is checked, so "rb" passes and any "w" or "a" mode
    // fails.
    if (mode[0] != 'r') return -1;
    const char* local = mount->GetLocalPath(absolute.c_str());
    if (!local) return -1;
    entry = RKVfsZipStream::Open(mount->archive, local);
    if (!entry) return -1;
    isArchiveEntry = true;
    return 0;
  }
  file = platform_open_shared(absolute.c_str(), mode);
  return file ? 0 : -1;
}

void rk_vfs_initialize() {
  RKVfsFileSystem::Get().Init();
  rk_stderr = wrapStandardStream(stderr);
  rk_stdin = wrapStandardStream(stdin);
  rk_stdout = wrapStandardStream(stdout);
}

void rk_vfs_finalize() {
  RKVfsFileSystem::Get().Cleanup();
  releaseStandardStream(rk_stderr);
  releaseStandardStream(rk_stdin);
  releaseStandardStream(rk_stdout);
}

FILE* rk_vfs_native_file(RKVfsFile* f) { return f && !f->isArchiveEntry ? f->file : nullptr; }

RKVfsFile* rk_fopen(const char* path, const char* mode) {
  auto* f = new RKVfsFile;
  // A failed Open deletes the half-built handle, so callers only ever get a usable one or null.
  if (f->Open(path, mode) != 0) {
    delete f;
    return nullptr;
  }
  return f;
}

RKVfsFile* rk_fcreate_new(const char* path) {
  if (!path) return nullptr;
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  std::string absolute = fs.GetAbsoluteFilePath(path);
  // Creating a file inside a mount is refused before the platform is asked.
  if (fs.FindVirtualDirectory(absolute)) return nullptr;
  return plainHandle(platform_create_new(absolute.c_str()), false);
}

int rk_fopen_s(RKVfsFile** out, const char* path, const char* mode) {
  if (!out) return EINVAL;
  // errno is reset so that a stale value is not reported. A failure that sets no errno, such as
  // one on an archive path, reports ENOENT.
  errno = 0;
  *out = rk_fopen(path, mode);
  if (*out) return 0;
  return errno ? errno : ENOENT;
}

int rk_fclose(RKVfsFile* f) {
  if (!f) return 0;
  int result = 0;
  if (f->isArchiveEntry) {
    delete f->entry;
  } else if (f->ownsFile && f->file) {
    // Wrapped standard streams and handles without a FILE* are freed without closing anything.
    result = f->isPipe ? pclose(f->file) : std::fclose(f->file);
  }
  delete f;
  return result;
}

size_t rk_fread(void* buffer, size_t size, size_t count, RKVfsFile* f) {
  if (!f) return 0;
  if (!f->isArchiveEntry) return std::fread(buffer, size, count, f->file);
  if (size == 0) return 0;
  // The overflow is caught by dividing back. On 64-bit, size 8 and count 2^61 wrap to 0, and 0 /
  // 2^61 is not 8, so 0 items are returned.
  size_t bytes = size * count;
  if (count != 0 && bytes / count != size) return 0;
  if (bytes > UINT32_MAX) bytes = UINT32_MAX;
  // The byte count is clamped because Read takes uint32_t. Dividing by size drops a partial item:
  // 10 bytes read with size 4 report 2 items.
  return f->entry->Read(buffer, static_cast<uint32_t>(bytes)) / size;
}

size_t rk_fwrite(const void* buffer, size_t size, size_t count, RKVfsFile* f) {
  if (!f || f->isArchiveEntry) return 0;
  return std::fwrite(buffer, size, count, f->file);
}

int rk_fgetc(RKVfsFile* f) {
  if (!f) return -1;
  if (!f->isArchiveEntry) return std::fgetc(f->file);
  uint8_t byte;
  // The byte comes back as 0 to 255, so 0xFF is never confused with the -1 that marks the end.
  return f->entry->Read(&byte, 1) == 1 ? byte : -1;
}

char* rk_fgets(char* buffer, int size, RKVfsFile* f) {
  if (!f) return nullptr;
  if (!f->isArchiveEntry) return std::fgets(buffer, size, f->file);
  // A buffer shorter than 2 has no room for one character plus the terminator.
  if (size < 2) return nullptr;
  int n = 0;
  while (n < size - 1) {
    uint8_t byte;
    if (f->entry->Read(&byte, 1) != 1) break;
    buffer[n++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  // Reading nothing returns null, as fgets does at the end of a file.
  if (n == 0) return nullptr;
  buffer[n] = 0;
  return buffer;
}

int rk_ungetc(int c, RKVfsFile* f) {
  if (!f) return -1;
  if (!f->isArchiveEntry) return std::ungetc(c, f->file);
  return f->entry->UngetChar(static_cast<uint8_t>(c));
}

int rk_fseek(RKVfsFile* f, long offset, int whence) {
  if (!f) return -1;
  if (!f->isArchiveEntry) return std::fseek(f->file, offset, whence);
  return f->entry->Seek(offset, whence);
}

int rk_fseek64(RKVfsFile* f, uint32_t offsetLow, uint32_t offsetHigh, int whence) {
  // Both words: dropping the high one would land far from where was asked.
  uint64_t bits = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  // Going through int64_t makes the top bit a sign, so high 0xFFFFFFFF with low 0xFFFFFFFF seeks
  // by -1.
  return rk_fseek(f, static_cast<long>(static_cast<int64_t>(bits)), whence);
}

long rk_ftell(RKVfsFile* f) {
  if (!f) return -1;
  if (!f->isArchiveEntry) return std::ftell(f->file);
  return static_cast<long>(f->entry->Tell());
}

int rk_feof(RKVfsFile* f) {
  if (!f) return 0;
  if (!f->isArchiveEntry) return std::feof(f->file);
  return f->entry->IsAtEnd() ? 1 : 0;
}

// Archive entries always report no error and flush as success (0).
int rk_ferror(RKVfsFile* f) { return f && !f->isArchiveEntry ? std::ferror(f->file) : 0; }

void rk_clearerr(RKVfsFile* f) {
  if (f && !f->isArchiveEntry) std::clearerr(f->file);
}

int rk_fflush(RKVfsFile* f) { return f && !f->isArchiveEntry ? std::fflush(f->file) : 0; }

// Archive entries have no descriptor, so -1 is returned.
int rk_fileno(RKVfsFile* f) { return f && !f->isArchiveEntry ? fileno(f->file) : -1; }

int rk_fputc(int c, RKVfsFile* f) { return f && !f->isArchiveEntry ? std::fputc(c, f->file) : -1; }

int rk_fputs(const char* s, RKVfsFile* f) { return f && !f->isArchiveEntry ? std::fputs(s, f->file) : -1; }

int rk_vfprintf(RKVfsFile* f, const char* format, va_list args) {
  return f && !f->isArchiveEntry ? std::vfprintf(f->file, format, args) : -1;
}

int rk_fprintf(RKVfsFile* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = rk_vfprintf(f, format, args);
  va_end(args);
  return result;
}

int rk_setvbuf(RKVfsFile* f, char* buffer, int mode, size_t size) {
  return f && !f->isArchiveEntry ? std::setvbuf(f->file, buffer, mode, size) : 0;
}

RKVfsFile* rk_popen(const char* command, const char* mode) { return plainHandle(popen(command, mode), true); }

int rk_pclose(RKVfsFile* f) {
  // Only pipe handles are accepted. Any other handle is neither closed nor freed and gets -1.
  if (!f || f->isArchiveEntry || !f->isPipe) return -1;
  int status = pclose(f->file);
  delete f;
  return status;
}

RKVfsFile* rk_tmpfile() { return plainHandle(std::tmpfile(), false); }

// These only forward. The file system refuses paths that lie inside a mount.
int rk_remove(const char* path) { return RKVfsFileSystem::Get().Remove(path); }
int rk_rename(const char* oldPath, const char* newPath) { return RKVfsFileSystem::Get().Rename(oldPath, newPath); }
int rk_rmdir(const char* path) { return RKVfsFileSystem::Get().RemoveDirectory(path); }
int rk_mkdir(const char* path) { return RKVfsFileSystem::Get().MakeDirectories(path); }
int rk_chdir(const char* path) { return RKVfsFileSystem::Get().ChangeDirectory(path); }
