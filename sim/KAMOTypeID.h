#pragma once

#include <cstdint>

// Process-wide type ids, handed out from 1 on the first request for each type.
// One counter serves the classes that have attributes (the class bits of their
// attribute ids) and the value kinds of attribute operations; 0 marks "none".
class KAMOTypeIDCounter {
 public:
  static uint32_t Next();
};

template <typename T>
class KAMOTypeID {
 public:
  static uint32_t GetID() {
    static const uint32_t id = KAMOTypeIDCounter::Next();
    return id;
  }
};
