/*
 * Wraps zlib to give a seekable reader of deflated data and a compressing writer over any
 * RKStream. The reader inflates fixed-size blocks into two slots chosen by block parity, so the
 * current and previous blocks stay decoded. A read behind the last decoded block, in a slot that
 * no longer holds it, rewinds the source to where Open found it and inflates from the start. The
 * first short block fixes the decoded length, and later reads stop there. The writer deflates each
 * write through a stack buffer into the target, and Close finishes the zlib stream before
 * releasing it.
 */
#include "util/RKDeflateStream.h"

#include <cstdio>
#include <cstring>

#include "util/RKHeap.h"
#include "util/RKZPipe.h"

namespace {
// Compressed bytes pulled from the source per refill.
constexpr uint32_t kInputSize = 2048;
// The zlib memLevel given to deflateInit2.
constexpr int kMemoryLevel = 7;
}  // namespace

void RKDeflateReader::Close() {
  // Open calls Close first and on failed setup, so inflateEnd runs only after inflateInit2
  // succeeded.
  if (inflaterLive_) inflateEnd(&inflater_);
  inflaterLive_ = false;
  rk_free(input_);
  rk_free(output_);
  input_ = nullptr;
  output_ = nullptr;
  source_ = nullptr;
}

bool RKDeflateReader::Open(RKStream* source) {
  Close();
  if (!source) return false;
  // Zeroing leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
  inflater_ = z_stream{};
  if (inflateInit2(&inflater_, windowBits_) != Z_OK) return false;
  inflaterLive_ = true;
  input_ = static_cast<uint8_t*>(rk_malloc(kInputSize));
  output_ = static_cast<uint8_t*>(rk_malloc(2 * BLOCK_SIZE));
  if (!input_ || !output_) {
    Close();
    return false;
  }
  source_ = source;
  // Restart seeks back here, so the compressed data need not start at offset 0 of the source.
  sourceStart_ = source->GetCursor();
  cursor_ = 0;
  knownEnd_ = 0;
  endKnown_ = false;
  streamEnded_ = false;
  furthest_ = 0;
  decodedBlock_ = -1;
  restarts_ = 0;
  // Each slot owns one half of output_; index -1 marks it empty.
  for (int i = 0; i < 2; ++i) slots_[i] = Slot{-1, 0, 0, output_ + i * BLOCK_SIZE};
  return true;
}

bool RKDeflateReader::Restart() {
  if (!source_ || source_->Seek(sourceStart_, SEEK_SET) != 0) return false;
  inflateReset(&inflater_);
  // inflateReset leaves avail_in as it was, so it is cleared to make the next InflateInto refill
  // from the rewound source.
  inflater_.avail_in = 0;
  streamEnded_ = false;
  decodedBlock_ = -1;
  ++restarts_;
  return true;
}

// When the source has run out the inflater may still hold output (the rest of
// a long match), so it is asked again until it can make no progress.
void RKDeflateReader::InflateInto(Slot& slot) {
  inflater_.next_out = slot.blockData;
  inflater_.avail_out = BLOCK_SIZE;
  while (!streamEnded_ && inflater_.avail_out > 0) {
    if (inflater_.avail_in == 0) {
      inflater_.next_in = input_;
      inflater_.avail_in = source_->ReadBytes(input_, kInputSize);
    }
    int status = inflate(&inflater_, Z_SYNC_FLUSH);
    if (status == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (status == Z_BUF_ERROR) {
      break;  // no input left and nothing held back: the data stops short
    } else if (status != Z_OK) {
      rk_zpipe_report(status);
      streamEnded_ = true;  // damaged data ends here
    }
  }
  // A short count is how MakeCurrent learns where the data ends.
  slot.blockLength = BLOCK_SIZE - inflater_.avail_out;
}

bool RKDeflateReader::MakeCurrent(uint32_t block) {
  Slot& target = slots_[block % 2];
  if (target.blockIndex == block) return true;
  // Inflation runs only forward, so an earlier block that its slot no longer holds must be rebuilt
  // from the start.
  if (decodedBlock_ >= block && !Restart()) return false;
  while (decodedBlock_ < block) {
    uint32_t next = static_cast<uint32_t>(decodedBlock_ + 1);
    // The product is taken in 64 bits so a large block index cannot wrap below knownEnd_.
    if (endKnown_ && static_cast<uint64_t>(next) * BLOCK_SIZE >= knownEnd_) {
      // Blocks wholly beyond the end hold nothing: no need to walk them.
      target = Slot{block, block * BLOCK_SIZE, 0, target.blockData};
      decodedBlock_ = block;
      break;
    }
    // Every block in between is decoded into its parity slot: moving from block 1 to 4 decodes 2,
    // 3 and 4, leaving 3 and 4 held.
    Slot& slot = slots_[next % 2];
    slot.blockIndex = next;
    slot.blockStart = next * BLOCK_SIZE;
    InflateInto(slot);
    if (slot.blockLength < BLOCK_SIZE) {
      knownEnd_ = slot.blockStart + slot.blockLength;
      endKnown_ = true;
    }
    decodedBlock_ = next;
  }
  return true;
}

uint32_t RKDeflateReader::ReadBytes(void* buffer, uint32_t size) {
  if (!source_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t count = 0;
  while (count < size) {
    // Past the end no block is made current, whatever the cursor.
    if (endKnown_ && cursor_ >= knownEnd_) {
      cursor_ = knownEnd_;
      break;
    }
    uint32_t block = cursor_ / BLOCK_SIZE;
    if (!MakeCurrent(block)) break;
    // MakeCurrent may have just found the end, so the test is repeated before the slot is used.
    if (endKnown_ && cursor_ >= knownEnd_) {
      cursor_ = knownEnd_;
      break;
    }
    const Slot& slot = slots_[block % 2];
    uint32_t offset = cursor_ - slot.blockStart;
    if (offset >= slot.blockLength) break;
    uint32_t take = slot.blockLength - offset < size - count ? slot.blockLength - offset : size - count;
    std::memcpy(out + count, slot.blockData + offset, take);
    count += take;
    cursor_ += take;
  }
  if (cursor_ > furthest_) furthest_ = cursor_;
  return count;
}

void RKDeflateWriter::Close() {
  if (target_) {
    // Z_FINISH with no input flushes what deflate still holds, plus the stream trailer, to the
    // target before deflateEnd.
    Deflate(nullptr, 0, Z_FINISH);
    deflateEnd(&deflater_);
  }
  target_ = nullptr;
}

bool RKDeflateWriter::Open(RKStream* target) {
  Close();
  if (!target) return false;
  deflater_ = z_stream{};
  if (deflateInit2(&deflater_, level_, Z_DEFLATED, windowBits_, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  target_ = target;
  cursor_ = 0;
  return true;
}

uint32_t RKDeflateWriter::WriteBytes(const void* buffer, uint32_t size) {
  // An empty write returns before deflate is asked to work on nothing.
  if (!target_ || size == 0) return 0;
  return Deflate(buffer, size, Z_NO_FLUSH);
}

uint32_t RKDeflateWriter::Deflate(const void* buffer, uint32_t size, int flush) {
  uint8_t piece[2048];
  deflater_.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  deflater_.avail_in = size;
  int status = Z_OK;
  // The loop repeats while deflate fills the whole piece, which means it may hold more output to
  // give.
  do {
    deflater_.next_out = piece;
    deflater_.avail_out = sizeof piece;
    status = deflate(&deflater_, flush);
    uint32_t have = sizeof piece - deflater_.avail_out;
    // A short write to the target stops the loop; the return value still counts the input the
    // deflater consumed.
    if (have > 0 && target_->WriteBytes(piece, have) != have) break;
  } while (status == Z_OK && deflater_.avail_out == 0);
  // Z_BUF_ERROR only says that a call could make no progress.
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) rk_zpipe_report(status);
  uint32_t consumed = size - deflater_.avail_in;
  cursor_ += consumed;
  // Leftover input is dropped, so the next call starts only from its own buffer.
  deflater_.avail_in = 0;
  return consumed;
}
