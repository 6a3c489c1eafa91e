#pragma once

#include <cstdint>
#include <functional>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRef.h"

// Renders one frame per call of Render, which the host makes once per pass
// of its frame loop: every frame buffer of the script-set buffer table (nested
// tables depth-first, in array order), then the graphics device's default
// frame buffer, which is the window. It counts frames (the clock of resource
// ages) and keeps the draw calls of the last frame, the figure benchmarks
// and scripts read (getPerformanceDrawCount).
class KAMORenderMgr : public KAMOGlobalClass<KAMORenderMgr, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMORenderMgr)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

  void Render();
  // Frames rendered so far.
  uint32_t GetRenderCount() const { return renderCount_; }
  // The current context's frame count; 0 without a render manager.
  static uint32_t CurrentRenderCount();
  // Draw calls of the last rendered frame, all frame buffers together.
  uint32_t GetPerformanceDrawCount() const { return performanceDrawCount_; }

  // The buffer table: any value; only tables are walked. Nil empties it.
  void SetBufferTable(KAMOLuaState& state, int index);
  // Pushes the buffer table, or nil; true when one is set.
  bool PushBufferTable(KAMOLuaState& state);

  // The walk of buffer and render tables: visits the engine object of every
  // userdata of the table at index, in array order, nested tables
  // depth-first. A hole or any value that is neither table nor userdata ends
  // that table (the enclosing one goes on); userdata of other libraries are
  // skipped; a table met again inside itself is skipped, so a table that
  // holds itself is walked once. Anything but a table visits nothing.
  static void WalkTable(KAMOLuaState& state, int index, const std::function<void(KAMOLuaObject*)>& visit);

 private:
  static int _getBufferTable(lua_State* L);
  static int _getPerformanceDrawCount(lua_State* L);
  static int _setBufferTable(lua_State* L);

  uint32_t performanceDrawCount_ = 0;
  uint32_t renderCount_ = 0;
  KAMOLuaStrongRef bufferTable_;
};
