#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"

class KAMOShader;

// Owns the five built-in programs of the 2D draw path, each made on first
// use (held as a member) and compiled at its first bind: deck quads
// (textured and tinted), texture-only quads, text glyphs (tinted, alpha from
// the texture), untextured lines, and meshes transformed on the GPU and
// tinted by the pen colour. The first four take vertices the device already
// brought to clip space. On a fixed-function context nothing is bound.
class KAMOShaderMgr : public KAMOGlobalClass<KAMOShaderMgr, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOShaderMgr)

 public:
  enum ShaderId : uint32_t {
    DECK2D_SHADER = 0,
    DECK2D_TEX_ONLY_SHADER = 1,
    FONT_SHADER = 2,
    LINE_SHADER = 3,
    MESH_SHADER = 4,
    TOTAL_SHADERS = 5,
  };

  ~KAMOShaderMgr() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  // The shader of the id (below TOTAL_SHADERS), made on first use; null for
  // other ids.
  KAMOShader* GetShader(uint32_t id);
  // Makes it the device's shader on a programmable pipeline.
  void BindShader(uint32_t id);
  // BindShader on the current context's manager.
  static void Bind(uint32_t id);

 private:
  static int _getShader(lua_State* L);

  KAMOShader* shaders_[TOTAL_SHADERS] = {};
};
