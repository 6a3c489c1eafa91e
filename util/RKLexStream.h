#pragma once

#include "util/RKStream.h"

// A proxy over a source stream that counts the lines it passes, for the
// parser's error positions. Moving backwards uncounts them again.
class RKLexStream : public RKStream {
 public:
  void SetSource(RKStream* source) { source_ = source; }
  uint32_t GetLine() const { return line_; }

  uint32_t GetCapabilities() override { return source_ ? CAN_READ | CAN_SEEK : 0; }
  uint32_t GetCursor() override { return source_ ? source_->GetCursor() : 0; }
  uint32_t GetLength() override { return source_ ? source_->GetLength() : 0; }
  // Always delivers size bytes clipped to what the source holds; bytes that
  // cannot be read come out as 0.
  uint32_t ReadBytes(void* buffer, uint32_t size) override;
  int32_t SetCursor(uint32_t offset) override;

 private:
  RKStream* source_ = nullptr;
  uint32_t line_ = 1;
};
