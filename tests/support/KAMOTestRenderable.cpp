#include "tests/support/KAMOTestRenderable.h"

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "script/KAMOLuaRuntime.h"
#include "text/KAMOFont.h"
#include "text/KAMOGlyphDrawer.h"

// The smallest programs for the vertex presets: preset 0 (position at
// location 0, colour at 1) flat, preset 1 (position, UV, colour) textured
// from unit 0 and tinted, or the texture's alpha as the tint's brightness
// (glyph coverage, opaque).
class KAMOTestFlatShader : public KAMOShader {
 public:
  explicit KAMOTestFlatShader(bool textured, bool coverage = false) : textured_(textured), coverage_(coverage) {
    Reload();
  }
  ~KAMOTestFlatShader() override { Clear(); }

 protected:
  void OnCreate() override {
    uint32_t vertex = Compile(RGL_VERTEX_SHADER, textured_ ? kTexturedVertex : kFlatVertex);
    uint32_t fragment = Compile(RGL_FRAGMENT_SHADER, coverage_   ? kCoverageFragment
                                                     : textured_ ? kTexturedFragment
                                                                 : kFlatFragment);
    program_ = rglCreateProgram();
    rglAttachShader(program_, vertex);
    rglAttachShader(program_, fragment);
    rglBindAttribLocation(program_, 0, "position");
    rglBindAttribLocation(program_, textured_ ? 2 : 1, "color");
    if (textured_) rglBindAttribLocation(program_, 1, "uv");
    rglLinkProgram(program_);
    rglDeleteShader(vertex);
    rglDeleteShader(fragment);
    int32_t linked = 0;
    rglGetProgramiv(program_, RGL_LINK_STATUS, &linked);
    linked_ = linked != 0;
  }
  void OnBind() override { rglUseProgram(program_); }
  bool IsValid() override { return linked_; }
  void OnDestroy() override {
    KAMOGfxDevice* device = KAMOGfxDevice::Get();
    if (device && program_) device->PushDeleter(KAMOGfxDevice::DELETE_PROGRAM, program_);
  }
  void OnInvalidate() override {
    program_ = 0;
    linked_ = false;
  }

 private:
  static uint32_t Compile(uint32_t type, const char* source) {
    uint32_t shader = rglCreateShader(type);
    rglShaderSource(shader, 1, &source, nullptr);
    rglCompileShader(shader);
    return shader;
  }
  static constexpr const char* kFlatVertex =
      "#version 120\n"
      "attribute vec4 position; attribute vec4 color; varying vec4 tint;\n"
      "void main() { gl_Position = position; tint = color; }\n";
  static constexpr const char* kFlatFragment =
      "#version 120\n"
      "varying vec4 tint; void main() { gl_FragColor = tint; }\n";
  static constexpr const char* kTexturedVertex =
      "#version 120\n"
      "attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying vec4 tint; varying vec2 st;\n"
      "void main() { gl_Position = position; tint = color; st = uv; }\n";
  static constexpr const char* kTexturedFragment =
      "#version 120\n"
      "uniform sampler2D sampler; varying vec4 tint; varying vec2 st;\n"
      "void main() { gl_FragColor = texture2D(sampler, st) * tint; }\n";
  static constexpr const char* kCoverageFragment =
      "#version 120\n"
      "uniform sampler2D sampler; varying vec4 tint; varying vec2 st;\n"
      "void main() { gl_FragColor = vec4(tint.rgb * texture2D(sampler, st).a, 1.0); }\n";

  bool textured_;
  bool coverage_;
  uint32_t program_ = 0;
  bool linked_ = false;
};

KAMOTestRenderable::KAMOTestRenderable() = default;
KAMOTestRenderable::~KAMOTestRenderable() {
  texture_.Set(*this, nullptr);
  shader_.Set(*this, nullptr);
  font_.Set(*this, nullptr);
}

void KAMOTestRenderable::Render() {
  ++renderCount_;
  renderLog_.push_back(name_);
  if (hasRect_) DrawQuad();
  if (!onDraw_.IsEmpty()) RunOnDraw();
}

// A script run inside the render, as script decks' callbacks are: errors go
// to the traceback function, or on to the render's caller without one.
void KAMOTestRenderable::RunOnDraw() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  if (onDraw_.PushTo(state)) state.CallWithTraceback(0, 0);
}

void KAMOTestRenderable::DrawQuad() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext() || !device->IsProgrammable()) return;
  float width = static_cast<float>(device->GetWidth());
  float height = static_cast<float>(device->GetHeight());
  if (width <= 0.0f || height <= 0.0f) return;

  // A texture that cannot be bound (nor the device's default in its place)
  // draws untextured.
  const bool glyphs = font_.Get() != nullptr;
  bool textured = glyphs || (texture_.Get() && texture_->Apply());
  if (!textured) device->SetTexture(nullptr);
  KAMOShader* shader = shader_.Get();
  if (!shader) {
    std::unique_ptr<KAMOTestFlatShader>& own = glyphs ? coverageShader_ : textured ? texturedShader_ : flatShader_;
    if (!own) own = std::make_unique<KAMOTestFlatShader>(textured, glyphs);
    shader = own.get();
  }
  RKMetaRect<float> whole;
  whole.Init(0.0f, 0.0f, width, height);
  device->SetViewRect(whole);
  device->SetShader(shader);
  device->SetVertexPreset(textured ? KAMOVertexFormatMgr::XYZWUVC : KAMOVertexFormatMgr::XYZWC);
  // Window pixels (y down) to clip space, on the CPU.
  RKMatrix4 proj, shift;
  proj.Scale(2.0f / width, -2.0f / height, 1.0f);
  shift.Translate(-1.0f, 1.0f, 0.0f);
  proj.Append(shift);
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM);
  device->SetVertexTransform(KAMOGfxDevice::VIEW_TRANSFORM);
  device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetPenColor(color_);

  const float x0 = rect_.xMin, y0 = rect_.yMin, x1 = rect_.xMax, y1 = rect_.yMax;
  device->SetPrimType(RGL_TRIANGLES);
  if (glyphs) {
    DrawText(*device);
  } else if (textured) {
    // Image row 0 at the top.
    const float xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    device->WriteQuad(xy, uv);
  } else {
    WriteRect(*device, x0, y0, x1, y1);
  }
  // Drawn now, under this shader and texture: the device must not keep
  // either once this object goes.
  device->SetShader(nullptr);
  device->SetTexture(nullptr);
}

void KAMOTestRenderable::DrawText(KAMOGfxDevice& device) {
  KAMOGlyphSet* set = font_->GetGlyphSet(textSize_);
  if (!set) return;
  KAMOGlyphDrawer drawer(device);
  drawer.Begin();
  float x = rect_.xMin;
  for (char c : text_) {
    const KAMOGlyph* glyph = set->FindGlyph(static_cast<uint8_t>(c));
    if (!glyph) continue;
    drawer.DrawGlyph(*font_.Get(), *glyph, x, rect_.yMin, 1.0f);
    x += glyph->mAdvanceX;
  }
  drawer.End();
}

void KAMOTestRenderable::WriteRect(KAMOGfxDevice& device, float x0, float y0, float x1, float y1) {
  const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
  for (int t = 0; t < 2; ++t) {
    device.BeginPrim();
    for (int i = 0; i < 3; ++i) {
      device.WriteVtx(corners[t * 3 + i][0], corners[t * 3 + i][1]);
      device.WriteFinalColor4b();
    }
    device.EndPrim();
  }
}

// --- Script functions ---

void KAMOTestRenderable::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"takeRenderLog", &_takeRenderLog},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOTestRenderable::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMORenderable::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getRenderCount", &_getRenderCount},
      {"getShaderAge", &_getShaderAge},
      {"setColor", &_setColor},
      {"setOnDraw", &_setOnDraw},
      {"setName", &_setName},
      {"setRect", &_setRect},
      {"setShader", &_setShader},
      {"setText", &_setText},
      {"setTexture", &_setTexture},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getRenderCount() -> how often it was rendered
int KAMOTestRenderable::_getRenderCount(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  state.PushU32(self->renderCount_);
  return 1;
}

// getShaderAge() -> the frames since its shader was last bound; nil before
// its first draw
int KAMOTestRenderable::_getShaderAge(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  if (!self->flatShader_) return 0;
  state.PushU32(self->flatShader_->GetAge());
  return 1;
}

// setColor(r = 1, g = 1, b = 1, a = 1)
int KAMOTestRenderable::_setColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  self->color_ = state.GetColorArgs(2, 1.0f, 1.0f, 1.0f, 1.0f);
  return 0;
}

// setOnDraw(fn or nil): called in each render
int KAMOTestRenderable::_setOnDraw(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "U")
  if (lua_isfunction(L, 2)) {
    self->onDraw_.Assign(self, state, 2);
  } else {
    self->onDraw_.Reset();
  }
  return 0;
}

// setName(name): what the render log records for it
int KAMOTestRenderable::_setName(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "US")
  self->name_ = state.GetCString(2, "");
  return 0;
}

// setRect(xMin, yMin, xMax, yMax): the quad to draw, in window pixels
int KAMOTestRenderable::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "UNNNN")
  self->rect_.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  self->hasRect_ = true;
  return 0;
}

// setShader(shader or nil): drawn with that shader (its vertex preset by
// whether a texture is set) instead of the renderable's own
int KAMOTestRenderable::_setShader(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "Uu")
  KAMOShader* shader = state.GetObject<KAMOShader>(2, true);
  if (!shader && !lua_isnoneornil(L, 2)) return 0;
  self->shader_.Set(*self, shader);
  return 0;
}

// setText(font, size, text): drawn as that text (single-byte codes) from
// then on; setText(nil) draws the rectangle again
int KAMOTestRenderable::_setText(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "Uu")
  KAMOFont* font = state.GetObject<KAMOFont>(2, true);
  self->font_.Set(*self, font);
  self->textSize_ = state.GetFloat(3, 0.0f);
  self->text_ = font ? state.GetCString(4, "") : "";
  return 0;
}

// setTexture(texture, multi-texture or nil): drawn textured from then on
int KAMOTestRenderable::_setTexture(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTestRenderable, "Uu")
  KAMOGfxState* texture = state.GetObject<KAMOGfxState>(2, true);
  if (!texture && !lua_isnoneornil(L, 2)) return 0;
  self->texture_.Set(*self, texture);
  return 0;
}

// takeRenderLog() -> the names rendered since the last take, in order
int KAMOTestRenderable::_takeRenderLog(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_createtable(L, static_cast<int>(renderLog_.size()), 0);
  for (size_t i = 0; i < renderLog_.size(); ++i) {
    state.PushString(renderLog_[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  renderLog_.clear();
  return 1;
}
