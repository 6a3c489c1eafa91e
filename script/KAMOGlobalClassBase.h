#pragma once

// Base of everything a context keeps in its table of globals: singletons and
// class objects. When the context ends it first calls OnContextClosing on
// every one while all of them still work, then OnContextShutdown on each in
// turn, deleting each right after.
class KAMOGlobalClassBase {
 public:
  virtual void OnContextClosing() {}
  virtual void OnContextShutdown() {}
  virtual ~KAMOGlobalClassBase() = default;
};
