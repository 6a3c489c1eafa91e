#include "util/RKVfsZipArchive.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/PlatformFiles.h"
#include "util/RKVfs.h"
#include "util/RKVfsPath.h"

// Outside the anonymous namespace: the entry stream's Impl holds one.
struct RKVfsZipFileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, RKVfsZipFileCloser>;

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentLength = 0xFFFF;
constexpr uint32_t kInputLimit = 4096;
constexpr uint16_t kFlagEncrypted = 1;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool readExactly(FILE* f, void* buffer, size_t size) { return std::fread(buffer, 1, size, f) == size; }

bool sameName(const std::string& a, const char* b, size_t length) {
  return a.size() == length && rk_vfs_equal_nocase(a.c_str(), b, length);
}

struct EndRecord {
  uint16_t disk = 0;
  uint16_t centralDisk = 0;
  uint16_t entriesOnDisk = 0;
  uint16_t totalEntries = 0;
  uint32_t centralOffset = 0;
};

// The end-of-central-directory record nearest the end of the file. It can
// lie no further back than its own size plus the longest comment, and the
// smallest archive is that record alone. A signature whose comment would run
// past the end of the file is a stray one inside a comment.
bool findEndRecord(FILE* f, EndRecord& record) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long fileSize = std::ftell(f);
  if (fileSize < static_cast<long>(kEndRecordSize)) return false;
  size_t tailSize = static_cast<size_t>(fileSize) < kEndRecordSize + kMaxCommentLength
                        ? static_cast<size_t>(fileSize)
                        : kEndRecordSize + kMaxCommentLength;
  std::vector<uint8_t> tail(tailSize);
  if (std::fseek(f, fileSize - static_cast<long>(tailSize), SEEK_SET) != 0) return false;
  if (!readExactly(f, tail.data(), tailSize)) return false;

  for (size_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
    const uint8_t* p = tail.data() + at;
    if (le32(p) != kEndSignature) continue;
    if (at + kEndRecordSize + le16(p + 20) > tailSize) continue;
    record.disk = le16(p + 4);
    record.centralDisk = le16(p + 6);
    record.entriesOnDisk = le16(p + 8);
    record.totalEntries = le16(p + 10);
    record.centralOffset = le32(p + 16);
    return true;
  }
  return false;
}

// One central directory header, leaving the file at the next one.
bool readCentralHeader(FILE* f, std::string& name, RKVfsZipFileEntry& fields) {
  uint8_t header[kCentralHeaderSize];
  if (!readExactly(f, header, sizeof header) || le32(header) != kCentralSignature) return false;
  fields.flags = le16(header + 8);
  fields.compressionMethod = le16(header + 10);
  fields.crc32 = le32(header + 16);
  fields.compressedSize = le32(header + 20);
  fields.uncompressedSize = le32(header + 24);
  fields.localHeaderOffset = le32(header + 42);
  uint16_t nameLength = le16(header + 28);
  long skip = static_cast<long>(le16(header + 30)) + le16(header + 32);
  name.assign(nameLength, '\0');
  if (nameLength > 0 && !readExactly(f, &name[0], nameLength)) return false;
  name.resize(std::strlen(name.c_str()));  // raw bytes, ending at a zero byte as a C string would
  // Read past rather than seek: a seek drops the stream's buffer, and each
  // header would then cost a system call or two. Running out of file here is
  // left to the next read, as a seek past the end would.
  char scratch[512];
  while (skip > 0) {
    size_t part = skip < static_cast<long>(sizeof scratch) ? static_cast<size_t>(skip) : sizeof scratch;
    if (std::fread(scratch, 1, part, f) != part) break;
    skip -= static_cast<long>(part);
  }
  return true;
}

}  // namespace

// Frees the subtree without recursion: an archive's names can nest folders
// tens of thousands deep, and the last reference to an archive may drop on a
// thread with a small stack. Each node is detached from its children before
// it is deleted, so no destructor descends.
RKVfsZipDirEntry::~RKVfsZipDirEntry() {
  std::vector<RKVfsZipDirEntry*> pending;
  RKVfsZipDirEntry* node = this;
  for (;;) {
    for (RKVfsZipDirEntry* child = node->firstChild; child; child = child->nextSibling) pending.push_back(child);
    node->firstChild = nullptr;
    if (node != this) delete node;
    if (pending.empty()) break;
    node = pending.back();
    pending.pop_back();
  }
  while (firstFile) {
    RKVfsZipFileEntry* next = firstFile->next;
    delete firstFile;
    firstFile = next;
  }
}

RKVfsZipArchive::~RKVfsZipArchive() { delete root_; }

int RKVfsZipArchive::Open(const char* path) {
  delete root_;
  root_ = nullptr;
  children_.clear();
  fileName_.clear();
  if (!path) return -1;
  FilePtr file(platform_open_shared(path, "rb"));
  if (!file) return -1;

  EndRecord end;
  if (!findEndRecord(file.get(), end)) return -1;
  if (end.disk != 0 || end.centralDisk != 0 || end.entriesOnDisk != end.totalEntries) return -1;
  if (std::fseek(file.get(), static_cast<long>(end.centralOffset), SEEK_SET) != 0) return -1;

  fileName_ = path;
  root_ = new RKVfsZipDirEntry;
  std::string name;
  RKVfsZipFileEntry fields;
  for (uint32_t i = 0; i < end.totalEntries; ++i) {
    if (!readCentralHeader(file.get(), name, fields)) {
      delete root_;
      root_ = nullptr;
      children_.clear();
      fileName_.clear();
      return -1;
    }
    AddEntry(name, fields);
  }
  return 0;
}

void RKVfsZipArchive::AddEntry(const std::string& path, const RKVfsZipFileEntry& fields) {
  const char* rest = path.c_str();
  if (*rest == '/') ++rest;
  RKVfsZipDirEntry* node = root_;
  while (const char* slash = std::strchr(rest, '/')) {
    size_t length = static_cast<size_t>(slash - rest) + 1;
    RKVfsZipDirEntry* child = FindChild(node, rest, length);
    if (!child) {
      child = new RKVfsZipDirEntry;
      child->name.assign(rest, length);
      child->nextSibling = node->firstChild;
      node->firstChild = child;
      children_.emplace(ChildKey(node, rest, length), child);
    }
    node = child;
    rest = slash + 1;
  }
  if (!*rest) return;  // a directory entry

  auto* file = new RKVfsZipFileEntry(fields);
  file->name = rest;
  file->next = node->firstFile;
  node->firstFile = file;
}

std::string RKVfsZipArchive::ChildKey(const RKVfsZipDirEntry* node, const char* component, size_t length) {
  std::string key(reinterpret_cast<const char*>(&node), sizeof node);
  key.reserve(sizeof node + length);
  // Folded as names are compared: case-insensitively.
  for (size_t i = 0; i < length; ++i) {
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(component[i]))));
  }
  return key;
}

RKVfsZipDirEntry* RKVfsZipArchive::FindChild(const RKVfsZipDirEntry* node, const char* component, size_t length) const {
  auto found = children_.find(ChildKey(node, component, length));
  return found == children_.end() ? nullptr : found->second;
}

RKVfsZipDirEntry* RKVfsZipArchive::FindDir(const char* path) const {
  if (!root_) return nullptr;
  if (!path) return root_;
  if (*path == '/') ++path;
  RKVfsZipDirEntry* node = root_;
  while (const char* slash = std::strchr(path, '/')) {
    node = FindChild(node, path, static_cast<size_t>(slash - path) + 1);
    if (!node) return nullptr;
    path = slash + 1;
  }
  return node;
}

RKVfsZipFileEntry* RKVfsZipArchive::FindFile(const char* path) const {
  if (!path || !*path || path[std::strlen(path) - 1] == '/') return nullptr;
  RKVfsZipDirEntry* dir = FindDir(path);
  if (!dir) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  size_t length = std::strlen(name);
  for (RKVfsZipFileEntry* file = dir->firstFile; file; file = file->next) {
    if (sameName(file->name, name, length)) return file;
  }
  return nullptr;
}

// --- Entry streams ---------------------------------------------------------

struct RKVfsZipStream::Impl {
  struct Slot {
    int64_t blockIndex = -1;
    uint32_t blockStart = 0;
    uint32_t blockLength = 0;
    uint8_t* blockData = nullptr;
  };

  std::shared_ptr<RKVfsZipArchive> archive;  // keeps the entry's tree alive
  FilePtr file;
  const RKVfsZipFileEntry* entry = nullptr;
  uint32_t dataStart = 0;
  uint32_t compressedRead = 0;
  uint32_t cursor = 0;
  z_stream inflater{};
  bool inflating = false;
  bool loadedWhole = false;
  std::vector<uint8_t> buffer;
  // Where the readable data ends: the entry's size, or less once damaged or
  // truncated data has shown where it really stops.
  uint32_t end = 0;
  uint8_t* input = nullptr;
  uint32_t inputSize = 0;
  Slot slots[2];
  int64_t decodedBlock = -1;
  uint32_t restarts = 0;
  uint8_t unget[MAX_UNGET] = {};
  uint32_t ungetCount = 0;
  bool damageReported = false;

  ~Impl() {
    if (inflating) inflateEnd(&inflater);
  }

  bool IsStored() const { return entry->compressionMethod == RKVfsZipArchive::METHOD_STORED; }
  bool ReadDataStart();
  bool LoadWhole();
  bool SetUpWindow();
  uint32_t RefillInput();
  uint32_t InflateInto(uint8_t* out, uint32_t size);
  bool Restart();
  void MakeCurrent(uint32_t block);
  void ReadStoredBlock(Slot& slot, uint32_t block);
  uint32_t CopyOut(uint8_t* out, uint32_t size);
  void ReportDamage();
};

// Says once, for this open entry, that its data stops short of its size.
void RKVfsZipStream::Impl::ReportDamage() {
  if (damageReported || end >= entry->uncompressedSize) return;
  damageReported = true;
  rk_fprintf(rk_stdout, "zip: entry '%s' of '%s' is damaged: it ends after %u of its %u bytes\n", entry->name.c_str(),
             archive->FileName().c_str(), end, entry->uncompressedSize);
}

bool RKVfsZipStream::Impl::ReadDataStart() {
  uint8_t header[kLocalHeaderSize];
  if (std::fseek(file.get(), static_cast<long>(entry->localHeaderOffset), SEEK_SET) != 0) return false;
  if (!readExactly(file.get(), header, sizeof header) || le32(header) != kLocalSignature) return false;
  uint64_t start =
      static_cast<uint64_t>(entry->localHeaderOffset) + kLocalHeaderSize + le16(header + 26) + le16(header + 28);
  if (start > UINT32_MAX) return false;
  dataStart = static_cast<uint32_t>(start);
  return std::fseek(file.get(), static_cast<long>(dataStart), SEEK_SET) == 0;
}

uint32_t RKVfsZipStream::Impl::RefillInput() {
  uint32_t remaining = entry->compressedSize - compressedRead;
  uint32_t want = remaining < inputSize ? remaining : inputSize;
  if (want == 0) return 0;
  uint32_t count = static_cast<uint32_t>(std::fread(input, 1, want, file.get()));
  compressedRead += count;
  inflater.next_in = input;
  inflater.avail_in = count;
  return count;
}

bool RKVfsZipStream::Impl::LoadWhole() {
  loadedWhole = true;
  uint32_t size = entry->uncompressedSize;
  buffer.resize(size);
  if (IsStored()) {
    end = size ? static_cast<uint32_t>(std::fread(buffer.data(), 1, size, file.get())) : 0;
  } else if (size > 0) {
    if (inflateInit2(&inflater, -15) != Z_OK) return false;
    std::vector<uint8_t> piece(entry->compressedSize < kInputLimit ? entry->compressedSize : kInputLimit);
    input = piece.data();
    inputSize = static_cast<uint32_t>(piece.size());
    end = InflateInto(buffer.data(), size);
    inflateEnd(&inflater);
    input = nullptr;
    inputSize = 0;
  }
  ReportDamage();
  file.reset();  // from here on the entry is read from memory alone
  return true;
}

bool RKVfsZipStream::Impl::SetUpWindow() {
  end = entry->uncompressedSize;
  if (!IsStored()) {
    if (inflateInit2(&inflater, -15) != Z_OK) return false;
    inflating = true;
    inputSize = entry->compressedSize < kInputLimit ? entry->compressedSize : kInputLimit;
  }
  buffer.resize(inputSize + 2 * BLOCK_SIZE);
  input = buffer.data();
  for (int i = 0; i < 2; ++i) slots[i].blockData = buffer.data() + inputSize + i * BLOCK_SIZE;
  return true;
}

bool RKVfsZipStream::Impl::Restart() {
  if (std::fseek(file.get(), static_cast<long>(dataStart), SEEK_SET) != 0) return false;
  inflateReset(&inflater);
  inflater.avail_in = 0;
  compressedRead = 0;
  decodedBlock = -1;
  ++restarts;
  return true;
}

// Fills out until it is full or the data ends. When the input has run out the
// inflater may still hold output (the rest of a long match), so it is asked
// again until it says that it can make no progress (Z_BUF_ERROR).
uint32_t RKVfsZipStream::Impl::InflateInto(uint8_t* out, uint32_t size) {
  inflater.next_out = out;
  inflater.avail_out = size;
  int status = Z_OK;
  while (status == Z_OK && inflater.avail_out > 0) {
    if (inflater.avail_in == 0) RefillInput();
    status = inflate(&inflater, Z_SYNC_FLUSH);
  }
  return size - inflater.avail_out;
}

void RKVfsZipStream::Impl::ReadStoredBlock(Slot& slot, uint32_t block) {
  slot.blockLength = 0;
  uint32_t start = block * BLOCK_SIZE;
  if (start >= entry->uncompressedSize) return;
  uint32_t want = entry->uncompressedSize - start < BLOCK_SIZE ? entry->uncompressedSize - start : BLOCK_SIZE;
  if (std::fseek(file.get(), static_cast<long>(dataStart) + start, SEEK_SET) != 0) return;
  slot.blockLength = static_cast<uint32_t>(std::fread(slot.blockData, 1, want, file.get()));
}

void RKVfsZipStream::Impl::MakeCurrent(uint32_t block) {
  Slot& target = slots[block % 2];
  if (target.blockIndex == block) return;
  if (IsStored()) {
    target.blockIndex = block;
    target.blockStart = block * BLOCK_SIZE;
    ReadStoredBlock(target, block);
  } else {
    if (decodedBlock > block && !Restart()) return;
    while (decodedBlock < block) {
      uint32_t next = static_cast<uint32_t>(decodedBlock + 1);
      Slot& slot = slots[next % 2];
      slot.blockIndex = next;
      slot.blockStart = next * BLOCK_SIZE;
      slot.blockLength = InflateInto(slot.blockData, BLOCK_SIZE);
      decodedBlock = next;
    }
  }
  // A block shorter than the entry promises marks where the data really ends.
  uint32_t size = entry->uncompressedSize;
  uint32_t expected = target.blockStart < size ? size - target.blockStart : 0;
  if (expected > BLOCK_SIZE) expected = BLOCK_SIZE;
  if (target.blockLength > expected) target.blockLength = expected;
  if (target.blockLength < expected && target.blockStart + target.blockLength < end) {
    end = target.blockStart + target.blockLength;
    ReportDamage();
  }
}

uint32_t RKVfsZipStream::Impl::CopyOut(uint8_t* out, uint32_t size) {
  uint32_t count = 0;
  while (count < size && cursor < end) {
    const uint8_t* from = nullptr;
    uint32_t available = 0;
    if (loadedWhole) {
      from = buffer.data() + cursor;
      available = end - cursor;
    } else {
      uint32_t block = cursor / BLOCK_SIZE;
      MakeCurrent(block);
      const Slot& slot = slots[block % 2];
      if (slot.blockIndex != block) break;
      uint32_t offset = cursor - slot.blockStart;
      if (offset >= slot.blockLength) break;
      from = slot.blockData + offset;
      available = slot.blockLength - offset;
    }
    uint32_t take = available < size - count ? available : size - count;
    std::memcpy(out + count, from, take);
    count += take;
    cursor += take;
  }
  return count;
}

RKVfsZipStream* RKVfsZipStream::Open(const std::shared_ptr<RKVfsZipArchive>& archive, const char* path) {
  if (!archive) return nullptr;
  RKVfsZipFileEntry* entry = archive->FindFile(path);
  if (!entry) return nullptr;
  // Other methods and encrypted data would only read as garbage.
  bool known = entry->compressionMethod == RKVfsZipArchive::METHOD_STORED ||
               entry->compressionMethod == RKVfsZipArchive::METHOD_DEFLATED;
  if (!known || (entry->flags & kFlagEncrypted)) return nullptr;

  FilePtr file(platform_open_shared(archive->FileName().c_str(), "rb"));
  if (!file) return nullptr;

  auto* stream = new RKVfsZipStream;
  stream->impl_ = new Impl;
  Impl& impl = *stream->impl_;
  impl.archive = archive;
  impl.file = std::move(file);
  impl.entry = entry;
  bool ok =
      impl.ReadDataStart() && (entry->uncompressedSize <= WHOLE_LOAD_LIMIT ? impl.LoadWhole() : impl.SetUpWindow());
  if (!ok) {
    delete stream;
    return nullptr;
  }
  return stream;
}

RKVfsZipStream::~RKVfsZipStream() { Close(); }

void RKVfsZipStream::Close() {
  delete impl_;
  impl_ = nullptr;
}

uint32_t RKVfsZipStream::Read(void* buffer, uint32_t size) {
  if (!impl_ || !buffer) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t count = 0;
  while (count < size && impl_->ungetCount > 0) {
    out[count++] = impl_->unget[--impl_->ungetCount];
    ++impl_->cursor;
  }
  return count + impl_->CopyOut(out + count, size - count);
}

int RKVfsZipStream::Seek(long offset, int whence) {
  if (!impl_) return -1;
  // The whole offset is compared with the room on either side of the base,
  // so no offset wraps into the entry and no sum overflows.
  int64_t size = impl_->entry->uncompressedSize;
  int64_t base = 0;
  int64_t delta = offset;
  if (whence == SEEK_CUR) {
    base = impl_->cursor;
  } else if (whence == SEEK_END) {
    base = size;
  } else if (whence != SEEK_SET) {
    delta = 0;
  }
  if (delta < -base || delta > size - base) return -1;
  impl_->cursor = static_cast<uint32_t>(base + delta);
  impl_->ungetCount = 0;
  return 0;
}

int RKVfsZipStream::UngetChar(uint8_t byte) {
  if (!impl_ || impl_->cursor == 0 || impl_->ungetCount >= MAX_UNGET) return -1;
  impl_->unget[impl_->ungetCount++] = byte;
  --impl_->cursor;
  return 0;
}

bool RKVfsZipStream::IsAtEnd() const { return !impl_ || (impl_->ungetCount == 0 && impl_->cursor >= impl_->end); }

uint32_t RKVfsZipStream::Tell() const { return impl_ ? impl_->cursor : 0; }

bool RKVfsZipStream::IsLoadedWhole() const { return impl_ && impl_->loadedWhole; }

uint32_t RKVfsZipStream::GetRestartCount() const { return impl_ ? impl_->restarts : 0; }
