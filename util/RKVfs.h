#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "util/RKHeap.h"

// The virtual file layer: the engine's replacement for the C runtime's file
// and directory functions, with the same signatures. Relative paths resolve
// against the layer's own working directory; directories may be mounted over
// zip archives, and everything below a mount is read-only.

struct RKVfsFile;
struct RKVfsDirIterator;

struct RKVfsStat {
  uint32_t exists;
  uint32_t isDirectory;
  int64_t creationTime;
  int64_t modificationTime;
  int64_t accessTime;
  uint64_t size;  // files beyond 4 GiB keep their whole size
};

extern RKVfsFile* rk_stdin;
extern RKVfsFile* rk_stdout;
extern RKVfsFile* rk_stderr;

void rk_vfs_initialize();
void rk_vfs_finalize();

RKVfsFile* rk_fopen(const char* path, const char* mode);
int rk_fopen_s(RKVfsFile** out, const char* path, const char* mode);
// Creates a new file for writing and reading, as "wb+" would, but only where
// nothing stands at the path: a symbolic link there is never followed. Null
// below a mount, or when anything is there.
RKVfsFile* rk_fcreate_new(const char* path);
int rk_fclose(RKVfsFile* f);
size_t rk_fread(void* buffer, size_t size, size_t count, RKVfsFile* f);
size_t rk_fwrite(const void* buffer, size_t size, size_t count, RKVfsFile* f);
int rk_fgetc(RKVfsFile* f);
char* rk_fgets(char* buffer, int size, RKVfsFile* f);
int rk_ungetc(int c, RKVfsFile* f);
int rk_fseek(RKVfsFile* f, long offset, int whence);
int rk_fseek64(RKVfsFile* f, uint32_t offsetLow, uint32_t offsetHigh, int whence);
long rk_ftell(RKVfsFile* f);
int rk_feof(RKVfsFile* f);
int rk_ferror(RKVfsFile* f);
void rk_clearerr(RKVfsFile* f);
int rk_fflush(RKVfsFile* f);
int rk_fileno(RKVfsFile* f);
int rk_fputc(int c, RKVfsFile* f);
int rk_fputs(const char* s, RKVfsFile* f);
int rk_vfprintf(RKVfsFile* f, const char* format, va_list args);
int rk_fprintf(RKVfsFile* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int rk_setvbuf(RKVfsFile* f, char* buffer, int mode, size_t size);
// Formatted input for plain files and archive entries alike. No conversion
// skips whitespace, and whitespace in the format must match exactly; the
// conversions are c, d, o, u, x, X, e, E, f, g, G (with '*', a width and 'l')
// and s, which stops at a blank, tab, newline or zero byte and honours its
// width. Returns the number of assignments.
int rk_vfscanf(RKVfsFile* f, const char* format, va_list args);
int rk_fscanf(RKVfsFile* f, const char* format, ...);
RKVfsFile* rk_popen(const char* command, const char* mode);
int rk_pclose(RKVfsFile* f);
RKVfsFile* rk_tmpfile();
int rk_remove(const char* path);
int rk_rename(const char* oldPath, const char* newPath);
int rk_rmdir(const char* path);
int rk_mkdir(const char* path);
int rk_chdir(const char* path);
int rk_stat(const char* path, RKVfsStat* out);

// The underlying C stream of a plain file, or null for archive entries.
FILE* rk_vfs_native_file(RKVfsFile* f);

// Lists the working directory: mounts below it first, then its own entries.
RKVfsDirIterator* rk_dir_open();
// Lists the directory at path the same way, without moving the working
// directory; null when the path names no directory that can be listed.
RKVfsDirIterator* rk_dir_open_path(const char* path);
int rk_dir_read_entry(RKVfsDirIterator* it);
const char* rk_dir_entry_name(RKVfsDirIterator* it);
bool rk_dir_entry_is_subdir(RKVfsDirIterator* it);
void rk_dir_close(RKVfsDirIterator* it);
