#pragma once

// Base of everything a context keeps in its table of globals: singletons and
// class objects. The context calls OnContextShutdown on each, then deletes it.
class KAMOGlobalClassBase {
 public:
  virtual void OnContextShutdown() {}
  virtual ~KAMOGlobalClassBase() = default;
};
