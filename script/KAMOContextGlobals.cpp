#include "script/KAMOContextGlobals.h"

#include <set>

namespace {
uint32_t gNextClassId = 0;
std::set<KAMOContextGlobals*>* gAllTables = nullptr;  // kept for the process's life
}  // namespace

uint32_t KAMOClassIdCounter::Next() { return gNextClassId++; }

KAMOContextGlobals* KAMOContextGlobals::Create() {
  if (!gAllTables) gAllTables = new std::set<KAMOContextGlobals*>;
  auto* table = new KAMOContextGlobals;
  gAllTables->insert(table);
  current_ = table;
  return table;
}

void KAMOContextGlobals::Destroy(KAMOContextGlobals* table) {
  if (gAllTables && gAllTables->erase(table)) delete table;
  if (current_ == table) current_ = nullptr;
}

void KAMOContextGlobals::SetCurrent(KAMOContextGlobals* table) { current_ = table; }

bool KAMOContextGlobals::CurrentIsShuttingDown() { return current_ && current_->shuttingDown_; }

void KAMOContextGlobals::GrowInChunks(uint32_t index, uint32_t chunk) {
  uint32_t target = (index / chunk + 1) * chunk;
  uint32_t oldSize = Size();
  if (target <= oldSize) return;
  Resize(target);
  for (uint32_t i = oldSize; i < Size(); ++i) (*this)[i] = KAMOGlobalPair{nullptr, nullptr, true};
}

// Highest class id first, so the runtime (id 0) and log manager (id 1) go
// last and every other global still has a script state and logging. Before
// any goes, each hears that the context closes, so scripts told about it
// still find every class at work.
KAMOContextGlobals::~KAMOContextGlobals() {
  shuttingDown_ = true;
  for (uint32_t i = Size(); i-- > 0;) {
    if (KAMOGlobalClassBase* global = (*this)[i].global) global->OnContextClosing();
  }
  for (uint32_t i = Size(); i-- > 0;) {
    KAMOGlobalPair& entry = (*this)[i];
    entry.valid = false;
    if (KAMOGlobalClassBase* global = entry.global) {
      global->OnContextShutdown();
      delete global;
    }
  }
}
