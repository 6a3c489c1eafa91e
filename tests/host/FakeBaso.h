#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Baso.h"

struct FakeInputEvent {
  enum Kind { Button, Keyboard, Pointer } kind;
  uint8_t device;
  uint8_t sensor;
  bool down;
  uint32_t keyCode;
  int32_t x;
  int32_t y;
  int updatesBefore;  // engine updates that ran before the event was queued
};

struct FakeBaso {
  std::vector<std::string> calls;
  std::vector<FakeInputEvent> events;
  int updates = 0;
  int renders = 0;
  double simStep = 1.0 / 60.0;
  int quitAfterUpdates = -1;  // a script asks to end after this many updates

  void Reset() { *this = FakeBaso(); }
};

extern FakeBaso gFake;
