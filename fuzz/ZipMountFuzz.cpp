// Fuzzes the zip mounter. The bytes become an archive file that is mounted;
// its tree is walked and every entry is read whole (which must give its bytes
// as copied or inflated by zlib in one go), read again after seeks (which
// must give the same bytes) and pushed back into. Entries at the top of the
// archive are also read through the file layer's C-style functions.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzRequire.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"
#include "util/RKVfsZipArchive.h"

namespace {

// Lying sizes may promise gigabytes; a damaged entry may inflate to a lot.
constexpr uint32_t kReadLimit = 256 * 1024;
constexpr uint32_t kPiece = 1000;
constexpr int kLayerFileLimit = 8;

// A broken expectation is a crash to libFuzzer; the text says which one.
// A folder of its own for the whole run: the archive file and the mount. The
// process's own working directory stays: libFuzzer reads relative paths.
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamo-fuzz-XXXXXX";
    REQUIRE(mkdtemp(&pattern[0]) != nullptr);
    folder_ = pattern;
    archive_ = folder_ + "/fuzz.zip";
    mount_ = folder_ + "/mount";
    home_ = RKVfsFileSystem::Get().GetWorkingDirectory();
  }
  ~Scratch() {
    RKVfsFileSystem::Get().Cleanup();
    unlink(archive_.c_str());
    rmdir(folder_.c_str());
  }

  const std::string& archive() const { return archive_; }
  const std::string& mount() const { return mount_; }
  const std::string& home() const { return home_; }

  void write(const uint8_t* data, size_t size) const {
    FILE* f = std::fopen(archive_.c_str(), "wb");
    REQUIRE(f != nullptr);
    REQUIRE(std::fwrite(data, 1, size, f) == size);
    REQUIRE(std::fclose(f) == 0);
  }

 private:
  std::string folder_;
  std::string archive_;
  std::string mount_;
  std::string home_;
};

std::string readUpTo(RKVfsZipStream& stream, uint32_t limit) {
  std::string out;
  char piece[kPiece];
  while (out.size() < limit) {
    uint32_t want = limit - out.size() < kPiece ? static_cast<uint32_t>(limit - out.size()) : kPiece;
    uint32_t count = stream.Read(piece, want);
    REQUIRE(count <= want);
    if (count == 0) break;
    out.append(piece, count);
  }
  return out;
}

uint32_t le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The entry's data as the archive holds it, found through its local header,
// then copied (stored) or inflated by zlib in one call, up to the entry's
// size and the read limit. Only for entries whose stream opened.
std::string reference(const std::string& bytes, const RKVfsZipFileEntry& entry) {
  size_t header = entry.localHeaderOffset;
  REQUIRE(header + 30 <= bytes.size());
  size_t start = header + 30 + le16(bytes, header + 26) + le16(bytes, header + 28);
  if (start > bytes.size()) start = bytes.size();
  size_t limit = entry.uncompressedSize < kReadLimit ? entry.uncompressedSize : kReadLimit;
  if (entry.compressionMethod == RKVfsZipArchive::METHOD_STORED) return bytes.substr(start, limit);

  std::string input = bytes.substr(start, entry.compressedSize);
  std::string out(limit, '\0');
  z_stream z{};
  REQUIRE(inflateInit2(&z, -15) == Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(&input[0]);
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  if (limit > 0) inflate(&z, Z_FINISH);
  out.resize(limit - z.avail_out);
  inflateEnd(&z);
  return out;
}

void exerciseEntry(const std::shared_ptr<RKVfsZipArchive>& archive, const std::string& path, const std::string& bytes) {
  std::unique_ptr<RKVfsZipStream> stream(RKVfsZipStream::Open(archive, path.c_str()));
  if (!stream) return;
  const RKVfsZipFileEntry& entry = *archive->FindFile(path.c_str());
  const uint32_t size = entry.uncompressedSize;
  const std::string all = readUpTo(*stream, kReadLimit);
  const bool complete = all.size() < kReadLimit;
  REQUIRE(all == reference(bytes, entry));

  // Reading again after a seek gives what the first pass gave there.
  const uint32_t length = static_cast<uint32_t>(all.size());
  for (uint32_t offset : {length / 2, 0u, length > 2049 ? 2049u : 0u, length}) {
    REQUIRE(stream->Seek(static_cast<long>(offset), SEEK_SET) == 0);
    REQUIRE(stream->Tell() == offset);
    std::string again = readUpTo(*stream, 3 * kPiece);
    if (complete) {
      REQUIRE(again == all.substr(offset, 3 * kPiece));
    } else {
      REQUIRE(all.compare(offset, again.size(), again) == 0 || offset + again.size() > all.size());
    }
  }

  REQUIRE(stream->Seek(0, SEEK_END) == 0);
  REQUIRE(stream->IsAtEnd());
  if (size < UINT32_MAX) REQUIRE(stream->Seek(static_cast<long>(size) + 1, SEEK_SET) == -1);

  // Pushed-back bytes come first, the last one first, and then the data goes on.
  if (length >= 4 && complete) {
    uint32_t middle = length / 2;
    REQUIRE(stream->Seek(static_cast<long>(middle), SEEK_SET) == 0);
    REQUIRE(stream->UngetChar('x') == 0);
    REQUIRE(stream->UngetChar('y') == 0);
    char three[3];
    uint32_t count = stream->Read(three, 3);
    REQUIRE(count == 3 && three[0] == 'y' && three[1] == 'x' && three[2] == all[middle]);
  }
  if (length > RKVfsZipStream::MAX_UNGET) {
    REQUIRE(stream->Seek(RKVfsZipStream::MAX_UNGET + 1, SEEK_SET) == 0);
    for (uint32_t i = 0; i < RKVfsZipStream::MAX_UNGET; ++i) REQUIRE(stream->UngetChar('u') == 0);
    REQUIRE(stream->UngetChar('u') == -1);
  }
}

void walk(const std::shared_ptr<RKVfsZipArchive>& archive, const RKVfsZipDirEntry* node, const std::string& prefix,
          const std::string& bytes) {
  for (const RKVfsZipFileEntry* file = node->firstFile; file; file = file->next) {
    exerciseEntry(archive, prefix + file->name, bytes);
  }
  for (const RKVfsZipDirEntry* child = node->firstChild; child; child = child->nextSibling) {
    walk(archive, child, prefix + child->name, bytes);
  }
}

// Names that stay inside the mount once the layer has resolved the path.
bool staysInside(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

void readThroughLayer(const char* name) {
  RKVfsFile* f = rk_fopen(name, "rb");
  if (!f) return;
  char line[64];
  for (uint32_t lines = 0; lines < 64 && rk_fgets(line, sizeof line, f); ++lines) {
  }
  rk_fseek(f, 0, SEEK_SET);
  int number = 0;
  char word[9];
  rk_fscanf(f, "%d %8s", &number, word);
  if (rk_ungetc('z', f) == 0) REQUIRE(rk_fgetc(f) == 'z');
  rk_fseek(f, -1, SEEK_END);
  rk_fgetc(f);
  rk_feof(f);
  rk_fclose(f);
}

// The mount seen through the layer: listing, stat, and reads of top-level files.
void exerciseLayer(const Scratch& scratch) {
  if (rk_chdir(scratch.mount().c_str()) != 0) return;
  RKVfsDirIterator* it = rk_dir_open();
  int files = 0;
  while (it && rk_dir_read_entry(it)) {
    std::string name = rk_dir_entry_name(it);
    if (rk_dir_entry_is_subdir(it) || !staysInside(name) || files++ >= kLayerFileLimit) continue;
    RKVfsStat st;
    rk_stat(name.c_str(), &st);
    readThroughLayer(name.c_str());
  }
  if (it) rk_dir_close(it);
  REQUIRE(rk_chdir(scratch.home().c_str()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  scratch.write(data, size);
  RKVfsFileSystem& fs = RKVfsFileSystem::Get();
  if (fs.MountVirtualDirectory(scratch.mount().c_str(), scratch.archive().c_str()) != 0) return 0;
  auto mount = fs.FindVirtualDirectory(fs.GetAbsoluteDirectoryPath(scratch.mount().c_str()));
  REQUIRE(mount != nullptr);
  std::shared_ptr<RKVfsZipArchive> archive = mount->archive;
  walk(archive, archive->Root(), "", std::string(reinterpret_cast<const char*>(data), size));
  exerciseLayer(scratch);
  REQUIRE(fs.MountVirtualDirectory(scratch.mount().c_str(), nullptr) == 0);
  return 0;
}
