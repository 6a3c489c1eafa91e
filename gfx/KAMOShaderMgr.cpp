/*
 * Builds the built-in shaders on demand from a table indexed by shader id. Each is cached and held
 * as a member until the manager is destroyed. Each shader gets its two sources, its attribute
 * locations and, for the mesh shader, two uniforms that the device fills. The sources use LOWP and
 * MEDP, which KAMOShader's compile prefix defines as empty. BindShader and the static Bind hand
 * the shader to the device only when the device is programmable.
 */
#include "gfx/KAMOShaderMgr.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"

namespace {

// The deck vertex stage passes position through and forwards uv and colour.
const char* const kVertexDeck =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying LOWP vec4 colorVarying; varying MEDP "
    "vec2 uvVarying; void main () { gl_Position = position; uvVarying = uv; colorVarying = color; }";
const char* const kFragmentDeck =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";
const char* const kVertexTexOnly =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying MEDP vec2 uvVarying; void main () { "
    "gl_Position = position; uvVarying = uv; }";
const char* const kFragmentTexOnly =
    "varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { gl_FragColor = texture2D ( sampler, "
    "uvVarying ); }";
// The font fragment stage takes its colour from the vertex colour and multiplies the alpha by the
// texture's alpha.
const char* const kFragmentFont =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main () { "
    "gl_FragColor [ 0 ] = colorVarying [ 0 ]; gl_FragColor [ 1 ] = colorVarying [ 1 ]; gl_FragColor [ 2 ] = "
    "colorVarying [ 2 ]; gl_FragColor [ 3 ] = colorVarying [ 3 ] * texture2D ( sampler, uvVarying )[ 3 ]; }";
const char* const kVertexLine =
    "attribute vec4 position; attribute vec4 color; varying LOWP vec4 colorVarying; void main () { gl_Position = "
    "position; colorVarying = color; }";
const char* const kFragmentLine = "varying LOWP vec4 colorVarying; void main () { gl_FragColor = colorVarying; }";
// The mesh vertex stage multiplies the position by the transform uniform and the vertex colour by
// ucolor.
const char* const kVertexMesh =
    "attribute vec4 position; attribute vec2 uv; attribute vec4 color; uniform mat4 transform; uniform vec4 ucolor; "
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; void main () { gl_Position = position * transform; "
    "uvVarying = uv; colorVarying = color * ucolor; }";
const char* const kFragmentMesh =
    "varying LOWP vec4 colorVarying; varying MEDP vec2 uvVarying; uniform sampler2D sampler; void main() { "
    "gl_FragColor = texture2D ( sampler, uvVarying ) * colorVarying; }";

struct BuiltIn {
  const char* vertex;
  const char* fragment;
  // Decides the attribute locations: position 0, uv 1, colour 2; without uv, colour takes location
  // 1.
  bool textured;  // attributes position, uv, color; else position, color
};

// Indexed by shader id, so the entries must stay in the order of the id constants. The font shader
// reuses the deck vertex stage.
const BuiltIn kBuiltIns[KAMOShaderMgr::TOTAL_SHADERS] = {
    {kVertexDeck, kFragmentDeck, true},  {kVertexTexOnly, kFragmentTexOnly, true}, {kVertexDeck, kFragmentFont, true},
    {kVertexLine, kFragmentLine, false}, {kVertexMesh, kFragmentMesh, true},
};

}  // namespace

KAMOShaderMgr::~KAMOShaderMgr() {
  for (KAMOShader*& shader : shaders_) {
    if (shader) ReleaseMember(shader);
    shader = nullptr;
  }
}

KAMOShader* KAMOShaderMgr::GetShader(uint32_t id) {
  if (id >= TOTAL_SHADERS) return nullptr;
  // Built on the first request only; later calls return the cached shader.
  if (shaders_[id]) return shaders_[id];
  const BuiltIn& builtIn = kBuiltIns[id];
  auto* shader = new KAMOShader();
  AcquireMember(shader);
  // Only arms the shader; compiling happens at its first bind.
  shader->SetSource(builtIn.vertex, builtIn.fragment);
  shader->SetVertexAttribute(0, "position");
  if (builtIn.textured) {
    shader->SetVertexAttribute(1, "uv");
    shader->SetVertexAttribute(2, "color");
  } else {
    shader->SetVertexAttribute(1, "color");
  }
  if (id == MESH_SHADER) {
    shader->ReserveUniforms(2);
    // WORLD_VIEW_PROJ and PEN_COLOR make the device's transform and colour updates feed these two
    // uniforms.
    shader->DeclareUniform(0, "transform", KAMOShader::UNIFORM_WORLD_VIEW_PROJ);
    shader->DeclareUniform(1, "ucolor", KAMOShader::UNIFORM_PEN_COLOR);
  }
  shaders_[id] = shader;
  return shader;
}

void KAMOShaderMgr::BindShader(uint32_t id) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  // On a device that is not programmable the shader is neither built nor set.
  if (device && device->IsProgrammable()) device->SetShader(GetShader(id));
}

void KAMOShaderMgr::Bind(uint32_t id) {
  // Does nothing when there is no shader manager.
  if (KAMOShaderMgr* manager = Get()) manager->BindShader(id);
}

// --- Script class ---

void KAMOShaderMgr::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({
      {"DECK2D_SHADER", DECK2D_SHADER},
      {"DECK2D_TEX_ONLY_SHADER", DECK2D_TEX_ONLY_SHADER},
      {"FONT_SHADER", FONT_SHADER},
      {"LINE_SHADER", LINE_SHADER},
      {"MESH_SHADER", MESH_SHADER},
  });
  static const luaL_Reg functions[] = {
      {"getShader", &_getShader},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// getShader(id) -> the built-in shader of the id; nothing for another id
int KAMOShaderMgr::_getShader(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOShaderMgr, "")
  KAMOShader* shader = self->GetShader(state.GetU32(1, 0xFFFFFFFF));
  if (!shader) return 0;
  state.PushObjectOrNil(shader);
  return 1;
}
