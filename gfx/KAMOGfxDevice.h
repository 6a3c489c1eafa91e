#pragma once

#include <cstdint>
#include <vector>

#include "gfx/KAMOBlendMode.h"
#include "gfx/KAMOGfxResource.h"
#include "script/KAMOContextGlobals.h"
#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"
#include "util/RKAffine3x4.h"
#include "util/RKColorVec.h"
#include "util/RKFrustum.h"
#include "util/RKLeanStack.h"
#include "util/RKList.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class KAMOFrameBuffer;
class KAMOShader;
class KAMOTextureBase;
class KAMOVertexFormat;

// The one drawing interface of a context. It caches the GL state it has set
// and collects vertices in one batch of BUFFER_SIZE bytes that it draws in as few calls
// as it can (quads as four vertices and six indices, so a layer of one
// texture draws in a call or two): every setter compares with the cached value and, only on a real
// change, first flushes what is pending so it draws under the state it was
// written with. Colours travel in the vertices and never flush. Vertices can
// be taken to clip space on the CPU, so sprites with different transforms
// share a draw call.
//
// Drawers follow one order: textures, shader and vertex preset; BeginPrim;
// Write...; EndPrim; repeat; Flush at the end.
//
// The device also keeps the books of graphics resources: every live resource
// is listed (context detection re-arms them all), GL names are deleted
// through one deleter queue, and textures report the memory they take.
class KAMOGfxDevice : public KAMOGlobalClass<KAMOGfxDevice, KAMOGlobalEventSource> {
  KAMO_LUA_SINGLETON_CLASS(KAMOGfxDevice)

 public:
  static constexpr uint32_t EVENT_RESIZE = 0;
  static constexpr uint32_t BUFFER_SIZE = 1u << 20;
  static constexpr uint32_t NO_PRIM = 0xFFFFFFFF;

  // Spaces of the vertex chain and the transforms between them.
  enum Space : uint32_t { MODEL = 0, WORLD = 1, VIEW = 2, CLIP = 3 };
  enum Transform : uint32_t { WORLD_TRANSFORM = 0, VIEW_TRANSFORM = 1, PROJ_TRANSFORM = 2, TOTAL_TRANSFORMS = 3 };
  enum UVSpace : uint32_t { UV_MODEL = 0, UV_TEXTURE = 1 };

  KAMOGfxDevice();
  ~KAMOGfxDevice() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  // One GL name to delete; kinds above DELETE_RENDERBUFFER are dropped.
  enum DeleterKind : uint32_t {
    DELETE_BUFFER = 0,
    DELETE_FRAMEBUFFER = 1,
    DELETE_PROGRAM = 2,
    DELETE_SHADER = 3,
    DELETE_TEXTURE = 4,
    DELETE_RENDERBUFFER = 5,
  };
  struct Deleter {
    uint32_t handle;
    uint32_t kind;
  };

  // Context. Detection (again, for a new context) forgets the queued deletes
  // of the old one and re-arms every resource: each is made again at its
  // next bind.
  void DetectContext();
  bool HasContext() const { return hasContext_; }
  bool IsProgrammable() const { return programmable_; }
  bool IsFramebufferSupported() const { return framebufferSupported_; }
  uint32_t GetMaxTextureUnits() const { return static_cast<uint32_t>(textureUnits_.size()); }
  uint32_t GetMaxTextureSize() const { return maxTextureSize_; }
  void ClearErrors();
  // Logs every pending GL error; the number logged.
  uint32_t LogErrors();

  // Batching.
  void SetPrimType(uint32_t primType);
  void BeginPrim(uint32_t primType);
  void BeginPrim();
  void WriteVtx(float x, float y, float z = 0.0f, float w = 1.0f);
  void WriteUV(float u, float v);
  void WriteFinalColor4b();
  void EndPrim();
  void Flush();
  // A quad as the two triangles (0, 3, 2) and (0, 2, 1); needs GL_TRIANGLES
  // and vertex preset 1. Its four vertices are written once and the
  // triangles drawn through indices.
  void WriteQuad(const RKMetaVec4D<float> vtx[4], const RKMetaVec2D<float> uv[4]);
  void WriteQuad(const float* xy8, const float* uv8);
  void WriteQuad(const float* xy8, const float* uv8, float xOff, float yOff, float zOff, float xScale, float yScale);
  void WriteQuad(const float* xy8, const float* uv8, float xOff, float yOff, float zOff, float xScale, float yScale,
                 float uOff, float vOff, float uScale, float vScale);
  // Vertices that still fit in the batch at the bound vertex size.
  uint32_t GetFreeVertices() const;

  // State.
  void SetBlendMode(const KAMOBlendMode& mode);
  void SetBlendMode(uint32_t sourceFactor, uint32_t destFactor);
  void DisableBlending();
  void SetCullMode(uint32_t face);
  void SetDepthFunc(uint32_t func);
  void SetDepthMask(bool mask);
  void SetPenWidth(float width);
  void SetShader(KAMOShader* shader);
  void SetVertexFormat(const KAMOVertexFormat& format, const void* data);
  void SetVertexPreset(uint32_t preset);
  // A vertex source going away: when its bytes or its format are the bound
  // ones they are unbound first, so no later draw or unbind reaches them.
  void ForgetVertexData(const void* data);
  void ForgetVertexFormat(const KAMOVertexFormat* format);
  // A draw call issued outside the batch (meshes draw where their vertices
  // lie), counted with the batch's.
  void CountDrawCall() { ++drawCount_; }
  bool SetTexture(KAMOTextureBase* texture);
  bool SetTextureUnit(uint32_t unit, KAMOTextureBase* texture);
  // Binds textures[0], [1], ... to units 0, 1, ... up to the first null and
  // the last unit, and empties the units above that were in use (a
  // multi-texture's bind); true.
  bool SetTextures(KAMOTextureBase* const* textures, uint32_t count);
  bool ClearTextures();
  void SetDefaultTexture(KAMOTextureBase* texture);
  KAMOTextureBase* GetDefaultTexture() const { return defaultTexture_; }
  void SetPenColor(const RKColorVec& color);
  void SetPenColor(float r, float g, float b, float a);
  void SetPenColor(uint32_t packedRGBA);
  void SetAmbientColor(const RKColorVec& color);
  void SetAmbientColor(float r, float g, float b, float a);
  void UpdateFinalColor();
  void ResetDrawCount() { drawCount_ = 0; }
  void ResetState();

  const KAMOBlendMode& GetBlendMode() const { return blendMode_; }
  bool IsBlending() const { return blendEnabled_; }
  const RKColorVec& GetPenColor() const { return penColor_; }
  const RKColorVec& GetAmbientColor() const { return ambientColor_; }
  const RKColorVec& GetFinalColor() const { return finalColor_; }
  uint32_t GetPackedFinalColor() const { return packedFinalColor_; }
  float GetPenWidth() const { return penWidth_; }
  uint32_t GetDrawCount() const { return drawCount_; }
  uint32_t GetPrimType() const { return primType_; }
  uint32_t GetPendingBytes() const { return cursor_; }
  KAMOShader* GetShader() const { return shader_; }
  const KAMOVertexFormat* GetVertexFormat() const { return vertexFormat_; }
  KAMOTextureBase* GetTextureUnit(uint32_t unit) const;
  uint32_t GetActiveUnits() const { return activeUnits_; }

  // Vertex and UV transforms.
  const RKMatrix4& GetVertexTransform(uint32_t id) const { return vertexTransforms_[id < TOTAL_TRANSFORMS ? id : 0]; }
  void SetVertexTransform(uint32_t id);
  void SetVertexTransform(uint32_t id, const RKMatrix4& transform);
  void SetVertexTransform(uint32_t id, const RKAffine3x4& transform);
  void SetVertexMtxMode(uint32_t input, uint32_t output);
  uint32_t GetVertexMtxInput() const { return vertexMtxInput_; }
  uint32_t GetVertexMtxOutput() const { return vertexMtxOutput_; }
  const RKMatrix4& GetCpuVertexMtx() const { return cpuVertexMtx_; }
  bool IsCpuVertexTransform() const { return cpuVertexTransform_; }
  // Products computed since the device was made: how much the cache saves.
  uint32_t GetMatrixProductCount() const { return matrixProducts_; }
  void SetUVMtxMode(uint32_t input, uint32_t output);
  void SetUVTransform();
  void SetUVTransform(const RKAffine3x4& transform);
  bool IsCpuUVTransform() const { return cpuUVTransform_; }
  const RKMatrix4& GetBillboardMtx() const { return billboardMtx_; }
  void SetBillboardMtx(const RKMatrix4& mtx) { billboardMtx_ = mtx; }

  RKMatrix4 GetViewProjMtx() const;
  RKMatrix4 GetNormToWndMtx() const;
  RKMatrix4 GetWorldToWndMtx() const;
  void UpdateViewVolume();
  const RKFrustum& GetViewVolume() const { return viewVolume_; }

  // Resources. The resource constructor and destructor call these.
  void InsertResource(KAMOGfxResource* resource);
  void RemoveResource(KAMOGfxResource* resource);
  uint32_t GetResourceCount() const { return resources_.Count(); }
  // Queues a delete and issues every queued one (resources call it from
  // OnDestroy); frame buffers also process the queue after each render.
  void PushDeleter(uint32_t kind, uint32_t handle);
  void ProcessDeleters();
  uint32_t GetPendingDeleters() const { return deleters_.Top(); }
  // Texture memory: textures report what they allocate and free (logged).
  void ReportTextureAlloc(const char* name, uint32_t bytes);
  void ReportTextureFree(const char* name, uint32_t bytes);
  uint32_t GetTextureMemory() const { return textureMemory_; }

  // View, scissor and frame buffers; rectangles are window rectangles.
  void SetViewRect(const RKMetaRect<float>& rect);
  const RKMetaRect<float>& GetViewRect() const { return viewRect_; }
  void SetScissorRect(const RKMetaRect<float>& rect);
  void ResetScissorRect();
  const RKMetaRect<float>& GetScissorRect() const { return scissorRect_; }
  // Binds the buffer and makes it current; null: the window. Without
  // frame-buffer support the window stays current.
  void SetFrameBuffer(KAMOFrameBuffer* frameBuffer);
  // The buffer being rendered into.
  KAMOFrameBuffer* GetFrameBuffer() const { return currentFrameBuffer_; }
  // The window's frame buffer, which the device owns.
  KAMOFrameBuffer* GetDefaultFrameBuffer() const { return defaultFrameBuffer_; }
  uint32_t GetWidth() const;
  uint32_t GetHeight() const;
  // The window's size.
  void SetSize(uint32_t width, uint32_t height);
  // The host's call: a new view size sets the window's size and tells the
  // scripts (EVENT_RESIZE with width, height); the same size does nothing.
  void SetViewSize(uint32_t width, uint32_t height);

 private:
  static int _getFrameBuffer(lua_State* L);
  static int _getListener(lua_State* L);
  static int _setListener(lua_State* L);
  static int _getMaxTextureUnits(lua_State* L);
  static int _getViewSize(lua_State* L);
  static int _isProgrammable(lua_State* L);
  static int _setDefaultTexture(lua_State* L);
  static int _setPenColor(lua_State* L);
  static int _setPenWidth(lua_State* L);
  static int _setPointSize(lua_State* L);

  void RecomputeCpuVertexMtx();
  void InvalidateCache(uint32_t from, uint32_t to);
  void UpdateTransformUniforms();
  // Writes one textured vertex at the cursor, already transformed.
  void PutVertex(const RKMetaVec4D<float>& v, const RKMetaVec2D<float>& uv);
  // False, with a logged message, when count more bytes would overrun the
  // batch; what was written of an unbatched primitive is then drawn first.
  bool Reserve(uint32_t bytes);
  // From the first quad on, the batch draws through indices: those of the
  // triangles already written are filled in.
  void StartIndexing();
  void SetGLScissor(const RKMetaRect<float>& rect);

  bool hasContext_ = false;
  bool framebufferSupported_ = false;
  bool programmable_ = false;
  uint32_t maxTextureSize_ = 0;

  uint32_t cullMode_ = 0;
  uint32_t depthFunc_ = 0;
  bool depthMask_ = true;
  KAMOBlendMode blendMode_;
  bool blendEnabled_ = false;
  uint32_t glBlendEquation_ = RGL_FUNC_ADD;
  float penWidth_ = 1.0f;
  RKColorVec ambientColor_{1.0f, 1.0f, 1.0f, 1.0f};
  RKColorVec penColor_{1.0f, 1.0f, 1.0f, 1.0f};
  RKColorVec finalColor_{1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t packedFinalColor_ = 0xFFFFFFFF;

  uint8_t* buffer_ = nullptr;
  uint32_t cursor_ = 0;
  uint32_t primType_ = NO_PRIM;
  uint32_t primSize_ = 0;
  uint32_t primCount_ = 0;
  uint32_t maxPrims_ = 0;
  uint32_t primEnd_ = 0;
  // Where the primitive being written began.
  uint32_t primStart_ = 0;
  // Set while the batch draws through indices_.
  bool indexed_ = false;
  std::vector<uint16_t> indices_;
  // Set when a primitive ran out of room: its remaining writes are dropped.
  bool overrun_ = false;

  const KAMOVertexFormat* vertexFormat_ = nullptr;
  const void* vertexData_ = nullptr;
  KAMOShader* shader_ = nullptr;
  std::vector<KAMOTextureBase*> textureUnits_;
  uint32_t activeUnits_ = 0;
  KAMOTextureBase* defaultTexture_ = nullptr;
  uint32_t drawCount_ = 0;

  RKMatrix4 vertexTransforms_[TOTAL_TRANSFORMS];
  uint32_t vertexMtxInput_ = MODEL;
  uint32_t vertexMtxOutput_ = MODEL;
  RKMatrix4 cpuVertexMtx_;
  bool cpuVertexTransform_ = false;
  RKMatrix4 cpuCache_[TOTAL_TRANSFORMS];
  bool cpuCacheValid_[TOTAL_TRANSFORMS] = {false, false, false};
  uint32_t matrixProducts_ = 0;
  uint32_t uvMtxInput_ = UV_MODEL;
  uint32_t uvMtxOutput_ = UV_MODEL;
  RKMatrix4 uvMtx_;
  bool cpuUVTransform_ = false;
  RKMatrix4 billboardMtx_;
  RKFrustum viewVolume_;
  RKMetaRect<float> viewRect_{0.0f, 0.0f, 0.0f, 0.0f};
  RKMetaRect<float> scissorRect_{0.0f, 0.0f, 0.0f, 0.0f};

  KAMOFrameBuffer* defaultFrameBuffer_ = nullptr;
  KAMOFrameBuffer* currentFrameBuffer_ = nullptr;

  RKList<KAMOGfxResource*> resources_;
  RKLeanStack<Deleter, 32> deleters_;
  uint32_t textureMemory_ = 0;
};
