#pragma once

#include <cstdint>
#include <memory>

// A one-dimensional allocator: spans cover [0, total) without gaps in
// ascending base, each free or occupied. A glyph cache page keeps one list of
// rows and, inside each occupied row, one list of cells.
class KAMOSpanList;

struct KAMOSpan {
  uint32_t base = 0;
  uint32_t size = 0;
  bool occupied = false;
  KAMOSpan* previous = nullptr;
  KAMOSpan* next = nullptr;
  std::unique_ptr<KAMOSpanList> cells;  // rows only
};

class KAMOSpanList {
 public:
  KAMOSpanList() = default;
  KAMOSpanList(const KAMOSpanList&) = delete;
  KAMOSpanList& operator=(const KAMOSpanList&) = delete;
  ~KAMOSpanList() { Clear(); }

  // The first free span at least n long, made exactly n long (the rest split
  // off after it) and occupied; none when there is no such span.
  KAMOSpan* Alloc(uint32_t n);
  // Grows the list to cover [0, total); a smaller total changes nothing.
  void Expand(uint32_t total);
  void Clear();

  KAMOSpan* GetFirst() const { return first_; }
  uint32_t GetTotal() const { return total_; }
  // The largest free span, 0 without one.
  uint32_t GetLargestFree() const;

 private:
  KAMOSpan* first_ = nullptr;
  KAMOSpan* last_ = nullptr;
  uint32_t total_ = 0;
};
