#pragma once

#include <lua.hpp>
#include <string>

class KAMOLuaState;

// Marks where engine code calls a library that calls scripts back from inside
// its own frames (a physics step, the render of a frame). A script error must
// never unwind through those frames: the library's locks, allocators and
// half-done work would stay as they were. While a scope is current, a script
// call whose error would propagate (no traceback function is set) is made
// protected instead: the first error is kept, later script calls of the scope
// are skipped, and the owner raises the error again with RaiseCaught once the
// library has returned, on the state the failing callback ran on. Script code
// that a callback runs is outside every scope but one it opens itself.
class KAMOLibraryScope {
 public:
  KAMOLibraryScope();
  ~KAMOLibraryScope();
  KAMOLibraryScope(const KAMOLibraryScope&) = delete;
  KAMOLibraryScope& operator=(const KAMOLibraryScope&) = delete;

  // Raises the error a callback raised, if there was one; returns otherwise.
  void RaiseCaught();

  // Calls the function below nArgs arguments as CallWithTraceback does, but
  // protected: an error is kept for RaiseCaught and the stack is cut back
  // below the function.
  int Call(KAMOLuaState& state, int nArgs, int nResults);

  // Takes the scope away while a script runs, so the calls the script makes
  // are its own; the scope is back afterwards however the script ends.
  class Suspend {
   public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;
    // The scope the script call was made in, or null.
    KAMOLibraryScope* Scope() const { return scope_; }

   private:
    KAMOLibraryScope* scope_;
  };

  // The traceback to report for the error value at index of L: when it is
  // an error raised again, the one taken where the callback raised it (it
  // runs on to where it was raised again), else current.
  static std::string TraceOf(lua_State* L, int index, std::string current);

 private:
  static int CaptureTrace(lua_State* L);

  KAMOLibraryScope* outer_;
  lua_State* errorState_ = nullptr;
  int errorRef_ = LUA_NOREF;
  std::string trace_;
};
