// The graphics device. Sections: context; resources (the deleter queue);
// batching; state (shaders, textures, blending, pen); transforms; view,
// scissor and frame buffers; the script class.
#include "gfx/KAMOGfxDevice.h"

#include <cmath>
#include <cstring>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxResource.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOTexture.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/KAMOVertexFormat.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKColorConv.h"
#include "util/RKHeap.h"

namespace {

// Compares each entry exactly against the identity, indexing column-major as c * 4 + r; there is
// no tolerance, so a product off by rounding counts as not identity and keeps the CPU transform
// on.
bool isIdentity(const RKMatrix4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (m.m[c * 4 + r] != (c == r ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Compares the bytes, not the float values: 0.0 and -0.0 count as different, and two NaNs with the
// same bits count as equal. A false "different" only costs a recompute or a re-upload.
bool sameMatrix(const RKMatrix4& a, const RKMatrix4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

RKMatrix4 identity() {
  RKMatrix4 m;
  m.Ident();
  return m;
}

// The affine transform as a 4x4 matrix: its axes and translation become the
// columns, with 0, 0, 0, 1 as the last row.
RKMatrix4 widen(const RKAffine3x4& a) {
  RKMatrix4 m;
  for (int c = 0; c < 4; ++c) {
    // Column c of the affine transform starts at c * 3. For example, its translation at a.m[9..11]
    // lands in m[12..14], and m[15] is 1.
    m.m[c * 4 + 0] = a.m[c * 3 + 0];
    m.m[c * 4 + 1] = a.m[c * 3 + 1];
    m.m[c * 4 + 2] = a.m[c * 3 + 2];
    m.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
  return m;
}

// Enums GL takes as 0 on purpose; any other enum that maps to 0 stands for
// nothing, and the GL call it reached left an error.
bool unmapped(uint32_t engineEnum) {
  // The callers use this to decide whether to drain and log GL errors right after a call, so an
  // enum that the mapping drops is reported at the call that used it.
  return rglMapEnum(engineEnum) == 0 && engineEnum != RGL_ZERO && engineEnum != RGL_POINTS;
}

// Lines take 2 vertices and triangles take 3, so these batch many primitives per draw. Any other
// type gives 0: that primitive is unbatched and drawn whole at its EndPrim.
uint32_t primSizeOf(uint32_t primType) {
  if (primType == RGL_LINES) return 2;
  if (primType == RGL_TRIANGLES) return 3;
  return 0;
}

// This rounds toward zero. The viewport and scissor callers add 0.5 to a width or height to get
// the nearest whole number for positive sizes, e.g. 99.6 + 0.5 = 100.1, which gives 100.
int32_t truncated(float value) { return static_cast<int32_t>(value); }

// Quads are written as vertices of vertex preset 1: position, uv, colour.
constexpr uint32_t kQuadVertexSize = 28;
// Four quad vertices take 4 * 28 = 112 bytes. This is the room WriteQuad makes before writing
// without a check per vertex.
constexpr uint32_t kQuadBytes = 4 * kQuadVertexSize;
// A batch of quads holds at most this many vertices, so 16-bit indices reach them all.
static_assert(KAMOGfxDevice::BUFFER_SIZE / kQuadVertexSize <= 65536, "quad indices are 16 bits");

}  // namespace

KAMOGfxDevice::KAMOGfxDevice() {
  // The device owns this single batch buffer for its whole life, and the destructor frees it.
  // Every Write and Put call appends at cursor_ into it.
  buffer_ = static_cast<uint8_t*>(rk_malloc(BUFFER_SIZE));
  // Six indices for every four vertices at most.
  indices_.reserve(BUFFER_SIZE / kQuadVertexSize * 3 / 2 + 6);
  for (RKMatrix4& m : vertexTransforms_) m.Ident();
  for (RKMatrix4& m : cpuCache_) m.Ident();
  cpuVertexMtx_.Ident();
  uvMtx_.Ident();
  billboardMtx_.Ident();
  // The view volume starts out built from the identity, so there is a volume to test against
  // before the first UpdateViewVolume.
  viewVolume_.Init(identity());
  // The device holds the one reference to the default frame buffer. currentFrameBuffer_ only
  // points at whichever buffer is bound and holds no reference of its own.
  defaultFrameBuffer_ = new KAMOFrameBuffer();
  AcquireMember(defaultFrameBuffer_);
  currentFrameBuffer_ = defaultFrameBuffer_;
}

KAMOGfxDevice::~KAMOGfxDevice() {
  // The current pointer is cleared before the default buffer is released, so it never points at a
  // released buffer. ProcessDeleters then deletes any names queued by these releases while
  // hasContext_ still allows it.
  currentFrameBuffer_ = nullptr;
  ReleaseMember(defaultFrameBuffer_);
  defaultFrameBuffer_ = nullptr;
  if (defaultTexture_) ReleaseMember(defaultTexture_);
  ProcessDeleters();
  rk_free(buffer_);
  // Resources outlive the device (scripts still hold them): they are only
  // unlisted, and find no device when they go.
  resources_.Clear();
}

// --- Context ---

void KAMOGfxDevice::DetectContext() {
  // The flag is set first, so the error calls and the deleter queue act on the context from here
  // on.
  hasContext_ = true;
  rglDetectContext();
  programmable_ = rglGetCap(RGL_CAP_PROGRAMMABLE) == 1;
  framebufferSupported_ = rglGetCap(RGL_CAP_FRAMEBUFFERS) == 1;
  // This sizes the unit table to what the context offers. Every slot starts empty, so bindings
  // recorded for an earlier context are forgotten.
  textureUnits_.assign(rglGetCap(RGL_CAP_MAX_TEXTURE_UNITS), nullptr);
  maxTextureSize_ = rglGetCap(RGL_CAP_MAX_TEXTURE_SIZE);
  // A new context starts with GL's own blend equation.
  glBlendEquation_ = RGL_FUNC_ADD;
  // The queued names belonged to the old context; every resource is made
  // again in this one at its next bind.
  deleters_.Reset();
  // The next link is taken before Invalidate and Reload run, so the walk goes on even if a
  // resource unlinks itself. For each resource, Invalidate comes before Reload.
  for (KAMOGfxResource::Link* link = resources_.Head(); link;) {
    KAMOGfxResource::Link* next = link->next;
    link->data->Invalidate();
    link->data->Reload();
    link = next;
  }
}

// --- Resources ---

void KAMOGfxDevice::InsertResource(KAMOGfxResource* resource) { resources_.PushBack(resource->GetDeviceLink()); }

// The link is embedded in the resource, so listing and unlisting allocate nothing.
void KAMOGfxDevice::RemoveResource(KAMOGfxResource* resource) { resources_.Remove(resource->GetDeviceLink()); }

void KAMOGfxDevice::PushDeleter(uint32_t kind, uint32_t handle) {
  // The name is queued and then processed at once. With a context it is deleted now; without one
  // it is dropped when the queue resets.
  deleters_.Push(Deleter{handle, kind});
  ProcessDeleters();
}

void KAMOGfxDevice::ProcessDeleters() {
  // Without a context there is nothing a name could still refer to.
  if (hasContext_) {
    // Top() is the number of queued deleters. They run in the order they were pushed.
    for (uint32_t i = 0; i < deleters_.Top(); ++i) {
      const Deleter& deleter = deleters_[i];
      switch (deleter.kind) {
        case DELETE_BUFFER:
          rglDeleteBuffer(deleter.handle);
          break;
        case DELETE_FRAMEBUFFER:
          rglDeleteFramebuffer(deleter.handle);
          break;
        case DELETE_PROGRAM:
          rglDeleteProgram(deleter.handle);
          break;
        case DELETE_SHADER:
          rglDeleteShader(deleter.handle);
          break;
        case DELETE_TEXTURE:
          rglDeleteTexture(deleter.handle);
          break;
        case DELETE_RENDERBUFFER:
          rglDeleteRenderbuffer(deleter.handle);
          break;
        // A deleter of unknown kind is skipped without a call.
        default:
          break;
      }
    }
  }
  // The queue is emptied whether or not the names were deleted, so with no context the queued
  // names are discarded.
  deleters_.Reset();
}

void KAMOGfxDevice::ReportTextureAlloc(const char* name, uint32_t bytes) {
  // The total is kept in bytes and logged in MiB. For example, a texture of 4194304 bytes adds 4.0
  // to the figure logged.
  textureMemory_ += bytes;
  kamo_log(nullptr, KAMOTexture_MemoryUse_SDFS, "+", static_cast<unsigned long>(bytes),
           textureMemory_ / 1024.0 / 1024.0, name ? name : "");
}

void KAMOGfxDevice::ReportTextureFree(const char* name, uint32_t bytes) {
  // Never below nothing, whatever a texture reports.
  textureMemory_ -= bytes < textureMemory_ ? bytes : textureMemory_;
  kamo_log(nullptr, KAMOTexture_MemoryUse_SDFS, "-", static_cast<unsigned long>(bytes),
           textureMemory_ / 1024.0 / 1024.0, name ? name : "");
}

void KAMOGfxDevice::ClearErrors() {
  if (!hasContext_) return;
  // This drains every pending GL error, so a later LogErrors reports only errors from calls made
  // after it.
  while (rglGetError() != RGL_ERROR_NONE) {
  }
}

// Each pending error is logged by name until GL reports none. The return value is how many errors
// were logged, and it is 0 without a context.
uint32_t KAMOGfxDevice::LogErrors() {
  if (!hasContext_) return 0;
  uint32_t count = 0;
  for (uint32_t error = rglGetError(); error != RGL_ERROR_NONE; error = rglGetError()) {
    kamo_log(nullptr, KAMOGfxDevice_OpenGLError_S, rglErrorName(error));
    ++count;
  }
  return count;
}

// --- Batching ---

void KAMOGfxDevice::SetPrimType(uint32_t primType) {
  if (primType == primType_) return;
  // The batch written so far was sized for the old type, so it is drawn before the type changes.
  Flush();
  primType_ = primType;
  primSize_ = primSizeOf(primType);
}

void KAMOGfxDevice::BeginPrim(uint32_t primType) {
  SetPrimType(primType);
  BeginPrim();
}

// This marks where the primitive starts. For a batched type it also works out how many whole
// primitives fit. For example, with 28-byte vertices, triangles take 84 bytes each, so maxPrims_
// is BUFFER_SIZE / 84.
void KAMOGfxDevice::BeginPrim() {
  overrun_ = false;
  primStart_ = cursor_;
  if (primSize_ == 0) return;
  uint32_t vertexSize = vertexFormat_ ? vertexFormat_->GetVertexSize() : 0;
  if (vertexSize == 0) return;
  uint32_t primBytes = vertexSize * primSize_;
  maxPrims_ = BUFFER_SIZE / primBytes;
  if (maxPrims_ == 0) {
    // Vertices so large that one primitive outgrows the batch.
    overrun_ = true;
    kamo_log(nullptr, KAMOGfxDevice_PrimitiveTooLong_DD, static_cast<int>(BUFFER_SIZE), static_cast<int>(BUFFER_SIZE));
    return;
  }
  // After a change of vertex size the batch may hold less than a whole
  // primitive's room.
  if (cursor_ + primBytes > BUFFER_SIZE) Flush();
  // The start is taken again because a Flush just above moves the cursor back to 0.
  primStart_ = cursor_;
  // EndPrim moves the cursor to this end, so a batched primitive always takes exactly primBytes in
  // the batch.
  primEnd_ = cursor_ + primBytes;
}

// Once a write has been refused, every later write of the same primitive is refused too, until
// EndPrim or BeginPrim clears the flag. For example, with the cursor at BUFFER_SIZE - 10, a
// 16-byte position fails.
bool KAMOGfxDevice::Reserve(uint32_t bytes) {
  if (overrun_) return false;
  if (cursor_ + bytes <= BUFFER_SIZE) return true;
  // An unbatched primitive that outgrows the buffer cannot be split without
  // changing what it draws: it is refused whole.
  overrun_ = true;
  kamo_log(nullptr, KAMOGfxDevice_PrimitiveTooLong_DD, static_cast<int>(cursor_), static_cast<int>(BUFFER_SIZE));
  return false;
}

void KAMOGfxDevice::WriteVtx(float x, float y, float z, float w) {
  if (!Reserve(16)) return;
  RKMetaVec4D<float> v;
  v.Init(x, y, z, w);
  // The buffer holds positions already carried through the combined CPU matrix. The flag is off
  // when that matrix is the identity, which saves the multiply.
  if (cpuVertexTransform_) cpuVertexMtx_.Transform(v);
  float xyzw[4] = {v.x, v.y, v.z, v.w};
  std::memcpy(buffer_ + cursor_, xyzw, sizeof xyzw);
  cursor_ += 16;
}

void KAMOGfxDevice::WriteUV(float u, float v) {
  if (!Reserve(8)) return;
  // Unlike WriteQuad, no CPU UV transform is applied here.
  float uv[2] = {u, v};
  std::memcpy(buffer_ + cursor_, uv, sizeof uv);
  cursor_ += 8;
}

void KAMOGfxDevice::WriteFinalColor4b() {
  if (!Reserve(4)) return;
  // The colour is pen times ambient, packed by UpdateFinalColor, so each vertex carries the colour
  // current when it was written.
  std::memcpy(buffer_ + cursor_, &packedFinalColor_, 4);
  cursor_ += 4;
}

void KAMOGfxDevice::EndPrim() {
  if (overrun_) {
    // Nothing of the refused primitive is drawn; a batched one never gets here.
    overrun_ = false;
    // An unbatched primitive is alone in its batch, because every such EndPrim flushes, so the
    // whole buffer is dropped. A batched one only rewinds to its own start.
    if (primSize_ == 0) {
      cursor_ = 0;
      primCount_ = 0;
    } else {
      cursor_ = primStart_;
    }
    return;
  }
  if (primSize_ != 0) {
    if (indexed_ && vertexFormat_) {
      // The first vertex index comes from the byte offset. For example, with primStart_ at 168 and
      // 28-byte vertices, a triangle gets indices 6, 7 and 8.
      uint32_t first = primStart_ / vertexFormat_->GetVertexSize();
      for (uint32_t i = 0; i < primSize_; ++i) indices_.push_back(static_cast<uint16_t>(first + i));
    }
    cursor_ = primEnd_;
  }
  ++primCount_;
  // An unbatched primitive is drawn at once. A batched run is drawn once it fills the room
  // BeginPrim computed.
  if (primSize_ == 0 || primCount_ >= maxPrims_) Flush();
}

// This draws what is batched and empties the batch. Every state setter calls it before changing GL
// state, so vertices are drawn under the state they were written with. drawCount_ counts the draw
// calls issued.
void KAMOGfxDevice::Flush() {
  uint32_t vertexSize = vertexFormat_ ? vertexFormat_->GetVertexSize() : 0;
  if (indexed_) {
    if (!indices_.empty()) {
      rglDrawElements(primType_, static_cast<int32_t>(indices_.size()), RGL_ATTR_UNSIGNED_SHORT, indices_.data());
      ++drawCount_;
    }
    indices_.clear();
    indexed_ = false;
  } else if (vertexSize != 0) {
    // Batched types draw whole primitives, e.g. 5 triangles give 15 vertices. Unbatched ones draw
    // every written vertex, e.g. 280 bytes of 28-byte vertices give 10.
    uint32_t count = primSize_ != 0 ? primCount_ * primSize_ : cursor_ / vertexSize;
    if (count != 0 && primType_ != NO_PRIM) {
      rglDrawArrays(primType_, 0, static_cast<int32_t>(count));
      ++drawCount_;
      // A primitive type that maps to nothing makes the draw fail in GL, so its error is logged
      // here and does not show up at a later call.
      if (unmapped(primType_)) LogErrors();
    }
  }
  // The batch is emptied even when nothing was drawn, so bytes written with no vertex format bound
  // are dropped.
  cursor_ = 0;
  primStart_ = 0;
  primEnd_ = 0;
  primCount_ = 0;
}

// Quads draw indexed. Triangles already in the buffer get one index each, in order, so they draw
// as before within the same indexed batch. The 28-byte stride holds because WriteQuad calls this
// only when the bound vertex size is 28.
void KAMOGfxDevice::StartIndexing() {
  indexed_ = true;
  uint32_t vertices = cursor_ / kQuadVertexSize;
  for (uint32_t i = 0; i < vertices; ++i) indices_.push_back(static_cast<uint16_t>(i));
}

uint32_t KAMOGfxDevice::GetFreeVertices() const {
  uint32_t vertexSize = vertexFormat_ ? vertexFormat_->GetVertexSize() : 0;
  // This is how many more whole vertices fit, e.g. 100 bytes left at 28 bytes each gives 3.
  return vertexSize ? (BUFFER_SIZE - cursor_) / vertexSize : 0;
}

// The layout is the quad preset's: xyzw at bytes 0 to 15, uv at 16 to 23, packed colour at 24 to
// 27. Nothing here checks the format that is bound.
void KAMOGfxDevice::PutVertex(const RKMetaVec4D<float>& v, const RKMetaVec2D<float>& uv) {
  if (!Reserve(28)) return;
  float values[6] = {v.x, v.y, v.z, v.w, uv.x, uv.y};
  std::memcpy(buffer_ + cursor_, values, sizeof values);
  std::memcpy(buffer_ + cursor_ + 24, &packedFinalColor_, 4);
  cursor_ += 28;
}

void KAMOGfxDevice::WriteQuad(const RKMetaVec4D<float> vtx[4], const RKMetaVec2D<float> uv[4]) {
  // Local copies take the transforms, so the caller's arrays are left unchanged.
  RKMetaVec4D<float> v[4] = {vtx[0], vtx[1], vtx[2], vtx[3]};
  RKMetaVec2D<float> t[4] = {uv[0], uv[1], uv[2], uv[3]};
  if (cpuVertexTransform_) {
    for (RKMetaVec4D<float>& p : v) cpuVertexMtx_.Transform(p);
  }
  if (cpuUVTransform_) {
    const float* m = uvMtx_.m;
    for (RKMetaVec2D<float>& p : t) {
      // Only the 2D part of the column-major matrix is used: u' = m0*u + m4*v + m12. For example,
      // a u translation of 0.5 maps (0, 0) to (0.5, 0).
      float u = m[0] * p.x + m[4] * p.y + m[12];
      float w = m[1] * p.x + m[5] * p.y + m[13];
      p.x = u;
      p.y = w;
    }
  }
  uint32_t vertexSize = vertexFormat_ ? vertexFormat_->GetVertexSize() : 0;
  if (primType_ != RGL_TRIANGLES || vertexSize != kQuadVertexSize) {
    // Not a batch of quads: two triangles as written, for GL to refuse or draw.
    BeginPrim();
    // The two triangles are 0, 3, 2 and 0, 2, 1, the same split as the index pattern below.
    PutVertex(v[0], t[0]);
    PutVertex(v[3], t[3]);
    PutVertex(v[2], t[2]);
    EndPrim();
    BeginPrim();
    PutVertex(v[0], t[0]);
    PutVertex(v[2], t[2]);
    PutVertex(v[1], t[1]);
    EndPrim();
    return;
  }
  // The quad path makes its own room instead of going through Reserve, so a refusal left from
  // earlier must not carry over.
  overrun_ = false;
  // Flush also ends indexing, so StartIndexing runs again for the new batch.
  if (cursor_ + kQuadBytes > BUFFER_SIZE) Flush();
  if (!indexed_) StartIndexing();
  // The static assert above guarantees this vertex number fits in 16 bits.
  uint16_t first = static_cast<uint16_t>(cursor_ / kQuadVertexSize);
  // The room was made above: the vertices go in without a check each.
  for (int i = 0; i < 4; ++i) {
    float values[6] = {v[i].x, v[i].y, v[i].z, v[i].w, t[i].x, t[i].y};
    std::memcpy(buffer_ + cursor_, values, sizeof values);
    std::memcpy(buffer_ + cursor_ + 24, &packedFinalColor_, 4);
    cursor_ += kQuadVertexSize;
  }
  // These are two triangles that share the diagonal from 0 to 2. For example, with first = 8 the
  // indices are 8, 11, 10, 8, 10, 9.
  const uint16_t pattern[6] = {0, 3, 2, 0, 2, 1};
  for (uint16_t offset : pattern) indices_.push_back(static_cast<uint16_t>(first + offset));
}

// xy8 and uv8 are four x, y pairs each. Here they are used with no offset and unit scale.
void KAMOGfxDevice::WriteQuad(const float* xy8, const float* uv8) { WriteQuad(xy8, uv8, 0, 0, 0, 1, 1, 0, 0, 1, 1); }

void KAMOGfxDevice::WriteQuad(const float* xy8, const float* uv8, float xOff, float yOff, float zOff, float xScale,
                              float yScale) {
  WriteQuad(xy8, uv8, xOff, yOff, zOff, xScale, yScale, 0, 0, 1, 1);
}

void KAMOGfxDevice::WriteQuad(const float* xy8, const float* uv8, float xOff, float yOff, float zOff, float xScale,
                              float yScale, float uOff, float vOff, float uScale, float vScale) {
  RKMetaVec4D<float> v[4];
  RKMetaVec2D<float> t[4];
  for (int i = 0; i < 4; ++i) {
    // Each corner is scaled, then offset, and given z = zOff and w = 1. For example, a corner at
    // (1, 2) with scale 2 and offset 3 becomes (5, 7).
    v[i].Init(xy8[i * 2] * xScale + xOff, xy8[i * 2 + 1] * yScale + yOff, zOff, 1.0f);
    t[i].x = uv8[i * 2] * uScale + uOff;
    t[i].y = uv8[i * 2 + 1] * vScale + vOff;
  }
  WriteQuad(v, t);
}

// --- State ---

void KAMOGfxDevice::SetBlendMode(const KAMOBlendMode& mode) {
  // The check is skipped only when blending is already on with the same mode. The first call after
  // DisableBlending always issues the blend function again.
  if (blendEnabled_ && mode == blendMode_) return;
  Flush();
  if (!blendEnabled_) {
    rglEnable(RGL_BLEND);
    blendEnabled_ = true;
  }
  blendMode_ = mode;
  rglBlendFunc(mode.sourceFactor, mode.destFactor);
  // The equation is applied too (particles subtract), only when GL's differs.
  if (mode.equation != glBlendEquation_) {
    rglBlendEquation(mode.equation);
    glBlendEquation_ = mode.equation;
  }
  // Any of the three enums that maps to nothing leaves a GL error, which is logged here.
  if (unmapped(mode.sourceFactor) || unmapped(mode.destFactor) || unmapped(mode.equation)) LogErrors();
}

void KAMOGfxDevice::SetBlendMode(uint32_t sourceFactor, uint32_t destFactor) {
  KAMOBlendMode mode;
  mode.SetBlend(sourceFactor, destFactor);
  SetBlendMode(mode);
}

void KAMOGfxDevice::DisableBlending() {
  if (!blendEnabled_) return;
  Flush();
  rglDisable(RGL_BLEND);
  blendEnabled_ = false;
}

void KAMOGfxDevice::SetCullMode(uint32_t face) {
  // A face of 0 means no culling. The cached value lets a repeat call skip both the flush and the
  // GL calls.
  if (face == cullMode_) return;
  Flush();
  cullMode_ = face;
  if (face == 0) {
    rglDisable(RGL_CULL_FACE);
    return;
  }
  rglEnable(RGL_CULL_FACE);
  rglCullFace(face);
  if (unmapped(face)) LogErrors();
}

void KAMOGfxDevice::SetDepthFunc(uint32_t func) {
  if (func == depthFunc_) return;
  Flush();
  depthFunc_ = func;
  // A func of 0 turns depth testing off instead of setting a compare function.
  if (func == 0) {
    rglDisable(RGL_DEPTH_TEST);
    return;
  }
  rglEnable(RGL_DEPTH_TEST);
  rglDepthFunc(func);
  if (unmapped(func)) LogErrors();
}

void KAMOGfxDevice::SetDepthMask(bool mask) {
  if (mask == depthMask_) return;
  Flush();
  depthMask_ = mask;
  rglDepthMask(mask);
}

void KAMOGfxDevice::SetPenWidth(float width) {
  if (width == penWidth_) return;
  Flush();
  penWidth_ = width;
  rglLineWidth(width);
}

void KAMOGfxDevice::SetShader(KAMOShader* shader) {
  // Without a programmable pipeline, shader_ stays null, so the colour and transform updates never
  // reach a shader.
  if (shader == shader_ || !programmable_) return;
  Flush();
  shader_ = shader;
  if (!shader) return;
  // The shader only gets values while it is current, so after the bind it is given the present
  // transforms and pen colour.
  shader->Bind();
  UpdateTransformUniforms();
  shader->UpdatePenColorUniform(finalColor_.r, finalColor_.g, finalColor_.b, finalColor_.a);
}

void KAMOGfxDevice::SetVertexFormat(const KAMOVertexFormat& format, const void* data) {
  if (&format == vertexFormat_ && data == vertexData_) return;
  Flush();
  if (vertexFormat_) vertexFormat_->Unbind();
  vertexData_ = nullptr;
  vertexFormat_ = &format;
  // When Bind fails, vertexData_ stays null. The next call with the same non-null data is then not
  // skipped, and the bind is tried again.
  if (format.Bind(data)) vertexData_ = data;
}

void KAMOGfxDevice::ForgetVertexData(const void* data) {
  // Data about to go away is unbound only if it is the data currently bound, so nothing keeps
  // reading from it.
  if (data && data == vertexData_ && vertexFormat_) ForgetVertexFormat(vertexFormat_);
}

void KAMOGfxDevice::ForgetVertexFormat(const KAMOVertexFormat* format) {
  if (!format || format != vertexFormat_) return;
  Flush();
  // Without a context there is no GL binding left to undo.
  if (hasContext_) vertexFormat_->Unbind();
  vertexFormat_ = nullptr;
  vertexData_ = nullptr;
}

void KAMOGfxDevice::SetVertexPreset(uint32_t preset) {
  // The preset's format reads from the device's own batch buffer. If there is no format manager,
  // nothing changes.
  if (KAMOVertexFormatMgr* formats = KAMOVertexFormatMgr::Get()) SetVertexFormat(formats->GetFormat(preset), buffer_);
}

KAMOTextureBase* KAMOGfxDevice::GetTextureUnit(uint32_t unit) const {
  return unit < textureUnits_.size() ? textureUnits_[unit] : nullptr;
}

bool KAMOGfxDevice::SetTexture(KAMOTextureBase* texture) {
  if (!texture) return ClearTextures();
  // Without units (no context yet) there is nothing to bind to.
  if (textureUnits_.empty()) return false;
  // When going from several textures to one, the units above 0 are forgotten. A flush comes first,
  // because the batch was drawn with them.
  if (activeUnits_ > 1) {
    Flush();
    for (uint32_t unit = 1; unit < textureUnits_.size(); ++unit) textureUnits_[unit] = nullptr;
  }
  activeUnits_ = 1;
  return SetTextureUnit(0, texture);
}

bool KAMOGfxDevice::SetTextureUnit(uint32_t unit, KAMOTextureBase* texture) {
  if (unit >= textureUnits_.size()) return false;
  // A null texture only empties the record. It makes no GL call and no flush.
  if (!texture) {
    textureUnits_[unit] = nullptr;
    return false;
  }
  if (texture->IsClear()) {
    texture = defaultTexture_;
    // A default that is itself empty cannot stand in. The unit is emptied in
    // GL too: the texture bound last (another prop's, or one bound for an
    // upload) would otherwise show through.
    if (!texture || texture->IsClear()) {
      Flush();
      rglActiveTexture(unit);
      rglBindTexture(0);
      textureUnits_[unit] = nullptr;
      return false;
    }
  }
  // A texture with new data to upload (or a GL name made anew) binds again.
  if (textureUnits_[unit] == texture && texture->IsReady()) return true;
  Flush();
  rglActiveTexture(unit);
  textureUnits_[unit] = texture;
  if (texture->Bind()) return true;
  // One that cannot be made (a frame buffer without storage) leaves the
  // unit empty, as above.
  rglBindTexture(0);
  textureUnits_[unit] = nullptr;
  return false;
}

bool KAMOGfxDevice::SetTextures(KAMOTextureBase* const* textures, uint32_t count) {
  if (!textures) return ClearTextures();
  uint32_t units = static_cast<uint32_t>(textureUnits_.size());
  uint32_t n = 0;
  while (n < count && n < units && textures[n]) ++n;
  if (n < activeUnits_) {
    Flush();
    for (uint32_t unit = n; unit < activeUnits_ && unit < units; ++unit) textureUnits_[unit] = nullptr;
  }
  activeUnits_ = n;
  for (uint32_t unit = 0; unit < n; ++unit) SetTextureUnit(unit, textures[unit]);
  return true;
}

bool KAMOGfxDevice::ClearTextures() {
  // Only the records are emptied. The GL bindings stay in place.
  if (activeUnits_ != 0) {
    Flush();
    for (uint32_t unit = 0; unit < activeUnits_ && unit < textureUnits_.size(); ++unit) textureUnits_[unit] = nullptr;
  }
  activeUnits_ = 0;
  return true;
}

void KAMOGfxDevice::SetDefaultTexture(KAMOTextureBase* texture) {
  if (texture == defaultTexture_) return;
  // The device holds one reference to the default texture. The new one is acquired before the old
  // one is released.
  if (texture) AcquireMember(texture);
  if (defaultTexture_) ReleaseMember(defaultTexture_);
  defaultTexture_ = texture;
}

void KAMOGfxDevice::SetPenColor(const RKColorVec& color) {
  penColor_ = color;
  UpdateFinalColor();
}

void KAMOGfxDevice::SetPenColor(float r, float g, float b, float a) { SetPenColor(RKColorVec{r, g, b, a}); }

void KAMOGfxDevice::SetPenColor(uint32_t packedRGBA) {
  RKColorVec color;
  color.SetRGBA(packedRGBA);
  SetPenColor(color);
}

void KAMOGfxDevice::SetAmbientColor(const RKColorVec& color) {
  ambientColor_ = color;
  UpdateFinalColor();
}

void KAMOGfxDevice::SetAmbientColor(float r, float g, float b, float a) { SetAmbientColor(RKColorVec{r, g, b, a}); }

void KAMOGfxDevice::UpdateFinalColor() {
  // The pen and ambient colours are combined by Modulate and packed once here, so vertex writes
  // only copy 4 bytes. A current shader gets the same colour as a uniform.
  finalColor_ = penColor_;
  finalColor_.Modulate(ambientColor_);
  packedFinalColor_ = finalColor_.PackRGBA();
  if (shader_) shader_->UpdatePenColorUniform(finalColor_.r, finalColor_.g, finalColor_.b, finalColor_.a);
}

void KAMOGfxDevice::ResetState() {
  // What was batched under the old state is drawn first, never dropped.
  Flush();

  // Each cache and flag is set together with its GL state, so the early returns in the setters
  // match what GL really has.
  for (RKMatrix4& m : vertexTransforms_) m.Ident();
  uvMtx_.Ident();
  cpuVertexMtx_.Ident();
  billboardMtx_.Ident();
  vertexMtxInput_ = vertexMtxOutput_ = MODEL;
  uvMtxInput_ = uvMtxOutput_ = UV_MODEL;
  cpuVertexTransform_ = false;
  cpuUVTransform_ = false;
  for (bool& valid : cpuCacheValid_) valid = false;

  // Only unit 0 is forgotten here.
  if (!textureUnits_.empty()) textureUnits_[0] = nullptr;

  rglDisable(RGL_BLEND);
  blendEnabled_ = false;
  rglDisable(RGL_CULL_FACE);
  cullMode_ = 0;
  rglDisable(RGL_DEPTH_TEST);
  depthFunc_ = 0;
  rglDepthMask(true);
  depthMask_ = true;

  if (vertexFormat_) vertexFormat_->Unbind();
  vertexFormat_ = nullptr;
  vertexData_ = nullptr;
  // The record of the shader is dropped with no GL call, so the next SetShader binds again.
  shader_ = nullptr;

  penWidth_ = 1.0f;
  rglLineWidth(1.0f);

  // The scissor box covers the whole buffer, and scissorRect_ records it so SetScissorRect skips a
  // request for the same rect.
  RKMetaRect<float> whole = currentFrameBuffer_->GetBufferRect();
  SetGLScissor(whole);
  scissorRect_ = whole;
}

// --- Transforms ---

void KAMOGfxDevice::InvalidateCache(uint32_t from, uint32_t to) {
  // The range is inclusive and clamped to the transform count.
  for (uint32_t i = from; i <= to && i < TOTAL_TRANSFORMS; ++i) cpuCacheValid_[i] = false;
}

void KAMOGfxDevice::RecomputeCpuVertexMtx() {
  uint32_t in = vertexMtxInput_;
  // Transforms in..out-1 are combined. An empty range means no CPU transform at all.
  uint32_t out = vertexMtxOutput_ > TOTAL_TRANSFORMS ? TOTAL_TRANSFORMS : vertexMtxOutput_;
  if (in >= out) {
    cpuVertexMtx_.Ident();
    cpuVertexTransform_ = false;
    return;
  }
  // cache[k] holds transforms k .. out - 1 combined: start from the lowest
  // valid entry and add the transforms below it.
  int k = static_cast<int>(out) - 1;
  RKMatrix4 product;
  product.Ident();
  // For example, with in 0, out 3, and only cache[2] valid, k stops at 1 and the product starts
  // from cache[2]. Two multiplies then fill cache[1] and cache[0], one for each invalid entry.
  if (cpuCacheValid_[k]) {
    while (k >= static_cast<int>(in) && cpuCacheValid_[k]) --k;
    product = cpuCache_[k + 1];
  }
  for (; k >= static_cast<int>(in); --k) {
    RKMatrix4::Multiply(product, vertexTransforms_[k], product);
    ++matrixProducts_;
    cpuCache_[k] = product;
    cpuCacheValid_[k] = true;
  }
  cpuVertexMtx_ = product;
  // A product that is exactly the identity turns the CPU transform off, so the writes skip the
  // multiply.
  cpuVertexTransform_ = !isIdentity(product);
}

void KAMOGfxDevice::UpdateTransformUniforms() {
  if (shader_) {
    shader_->UpdateTransformUniforms(vertexTransforms_[WORLD_TRANSFORM], vertexTransforms_[VIEW_TRANSFORM],
                                     vertexTransforms_[PROJ_TRANSFORM]);
  }
}

void KAMOGfxDevice::SetVertexTransform(uint32_t id) { SetVertexTransform(id, identity()); }

void KAMOGfxDevice::SetVertexTransform(uint32_t id, const RKMatrix4& transform) {
  if (id >= TOTAL_TRANSFORMS) return;
  if (!sameMatrix(transform, vertexTransforms_[id])) {
    vertexTransforms_[id] = transform;
    // Only transforms below the output take part in the CPU matrix. Cache entries in..id include
    // transform id, so they go stale; the ones above id do not. For example, with in 0 and id 2,
    // entries 0 to 2 are invalidated.
    if (id < vertexMtxOutput_) {
      if (vertexMtxInput_ <= id) InvalidateCache(vertexMtxInput_, id);
      RecomputeCpuVertexMtx();
    }
  }
  // The uniforms are updated even when the matrix did not change.
  UpdateTransformUniforms();
}

void KAMOGfxDevice::SetVertexTransform(uint32_t id, const RKAffine3x4& transform) {
  SetVertexTransform(id, widen(transform));
}

void KAMOGfxDevice::SetVertexMtxMode(uint32_t input, uint32_t output) {
  if (input > CLIP) input = CLIP;
  if (output > CLIP) output = CLIP;
  if (input == vertexMtxInput_ && output == vertexMtxOutput_) return;
  vertexMtxInput_ = input;
  vertexMtxOutput_ = output;
  // The cache entries were built for the old range, so the new range is recomputed from scratch.
  if (input < output) InvalidateCache(input, output - 1);
  RecomputeCpuVertexMtx();
}

void KAMOGfxDevice::SetUVMtxMode(uint32_t input, uint32_t output) {
  if (input == uvMtxInput_ && output == uvMtxOutput_) return;
  uvMtxInput_ = input;
  uvMtxOutput_ = output;
  // UVs are transformed on the CPU only when the output is texture space and the matrix does
  // something.
  cpuUVTransform_ = output == UV_TEXTURE && !isIdentity(uvMtx_);
}

void KAMOGfxDevice::SetUVTransform() {
  RKMatrix4 m = identity();
  if (sameMatrix(m, uvMtx_)) return;
  uvMtx_ = m;
  cpuUVTransform_ = false;
}

void KAMOGfxDevice::SetUVTransform(const RKAffine3x4& transform) {
  RKMatrix4 m = widen(transform);
  if (sameMatrix(m, uvMtx_)) return;
  uvMtx_ = m;
  cpuUVTransform_ = uvMtxOutput_ == UV_TEXTURE && !isIdentity(m);
}

RKMatrix4 KAMOGfxDevice::GetViewProjMtx() const {
  RKMatrix4 m;
  // This is the combined view and projection. UpdateViewVolume inverts it, and GetWorldToWndMtx
  // builds on it.
  RKMatrix4::Multiply(m, vertexTransforms_[VIEW_TRANSFORM], vertexTransforms_[PROJ_TRANSFORM]);
  return m;
}

RKMatrix4 KAMOGfxDevice::GetNormToWndMtx() const {
  // This maps normalized -1..1 onto the view rect with y flipped. For example, with a rect of
  // 0..640 by 0..480, hw is 320 and hh is 240. Scaling then moving takes x = -1 to 0 and x = 1 to
  // 640, and y = 1 to 0 and y = -1 to 480.
  float hw = std::fabs(viewRect_.xMax - viewRect_.xMin) * 0.5f;
  float hh = std::fabs(viewRect_.yMax - viewRect_.yMin) * 0.5f;
  RKMatrix4 scale, translate, m;
  scale.Scale(hw, -hh, 1.0f);
  translate.Translate(viewRect_.xMin + hw, viewRect_.yMin + hh, 0.0f);
  RKMatrix4::Multiply(m, scale, translate);
  return m;
}

RKMatrix4 KAMOGfxDevice::GetWorldToWndMtx() const {
  RKMatrix4 m = GetViewProjMtx();
  m.Append(GetNormToWndMtx());
  return m;
}

void KAMOGfxDevice::UpdateViewVolume() {
  RKMatrix4 inverse;
  // A singular view keeps the volume it had.
  if (inverse.Inverse(GetViewProjMtx())) viewVolume_.Init(inverse);
}

// --- View, scissor, frame buffers ---

void KAMOGfxDevice::SetViewRect(const RKMetaRect<float>& rect) {
  // The frame buffer converts window coordinates to device ones. viewRect_ keeps the window-space
  // rect, which GetNormToWndMtx uses.
  RKMetaRect<float> device = currentFrameBuffer_->WndRectToDevice(rect);
  rglViewport(truncated(device.xMin), truncated(device.yMin), truncated(std::fabs(device.xMax - device.xMin) + 0.5f),
              truncated(std::fabs(device.yMax - device.yMin) + 0.5f));
  viewRect_ = rect;
}

void KAMOGfxDevice::SetGLScissor(const RKMetaRect<float>& rect) {
  RKMetaRect<float> device = currentFrameBuffer_->WndRectToDevice(rect);
  // The rect is normalized after the conversion, because the device conversion may swap min and
  // max.
  device.Normalize();
  rglScissor(truncated(device.xMin), truncated(device.yMin), truncated(std::fabs(device.xMax - device.xMin) + 0.5f),
             truncated(std::fabs(device.yMax - device.yMin) + 0.5f));
}

void KAMOGfxDevice::SetScissorRect(const RKMetaRect<float>& rect) {
  RKMetaRect<float> normalized = rect;
  normalized.Normalize();
  // The normalized rects are compared byte for byte. An unchanged rect skips the flush but leaves
  // the scissor test as it was.
  if (std::memcmp(&normalized, &scissorRect_, sizeof normalized) == 0) return;
  Flush();
  SetGLScissor(normalized);
  scissorRect_ = normalized;
  rglEnable(RGL_SCISSOR_TEST);
}

void KAMOGfxDevice::ResetScissorRect() {
  SetScissorRect(currentFrameBuffer_->GetBufferRect());
  // The test is turned off even when the early return in SetScissorRect skipped the rest.
  rglDisable(RGL_SCISSOR_TEST);
}

void KAMOGfxDevice::SetFrameBuffer(KAMOFrameBuffer* frameBuffer) {
  Flush();
  // The batch is drawn first in any case. Without frame-buffer support, the current buffer stays
  // the default one.
  if (!framebufferSupported_) return;
  KAMOFrameBuffer* target = frameBuffer ? frameBuffer : defaultFrameBuffer_;
  if (!target) return;
  rglBindFramebuffer(RGL_FRAMEBUFFER, target->GetGLFrameBuffer());
  currentFrameBuffer_ = target;
}

uint32_t KAMOGfxDevice::GetWidth() const { return currentFrameBuffer_ ? currentFrameBuffer_->GetBufferWidth() : 0; }

uint32_t KAMOGfxDevice::GetHeight() const { return currentFrameBuffer_ ? currentFrameBuffer_->GetBufferHeight() : 0; }

void KAMOGfxDevice::SetSize(uint32_t width, uint32_t height) {
  // Only the window's buffer is resized. Off-screen buffers keep their own size.
  if (defaultFrameBuffer_) defaultFrameBuffer_->SetBufferSize(width, height);
}

void KAMOGfxDevice::SetViewSize(uint32_t width, uint32_t height) {
  // The comparison is against the buffer currently bound, which is the window's buffer unless an
  // off-screen one is bound.
  if (GetWidth() == width && GetHeight() == height) return;
  SetSize(width, height);
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  // The resize listener is called with width and height only when the script's main state is
  // valid.
  if (PushListenerFunction(EVENT_RESIZE, state)) {
    state.PushU32(width);
    state.PushU32(height);
    state.CallWithTraceback(2, 0);
  }
}

// --- Script class ---

void KAMOGfxDevice::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"EVENT_RESIZE", EVENT_RESIZE}});
  static const luaL_Reg functions[] = {
      {"getFrameBuffer", &_getFrameBuffer},
      {"getListener", &_getListener},
      {"getMaxTextureUnits", &_getMaxTextureUnits},
      {"getViewSize", &_getViewSize},
      {"isProgrammable", &_isProgrammable},
      {"setDefaultTexture", &_setDefaultTexture},
      {"setListener", &_setListener},
      {"setPenColor", &_setPenColor},
      {"setPenWidth", &_setPenWidth},
      {"setPointSize", &_setPointSize},
      {nullptr, nullptr},
  };
  // A null library name makes luaL_register put the functions into the table already on top of the
  // stack, which is the class table.
  luaL_register(state, nullptr, functions);
}

// getFrameBuffer() -> the window's frame buffer
int KAMOGfxDevice::_getFrameBuffer(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  state.PushObjectOrNil(self->GetDefaultFrameBuffer());
  return 1;
}

// getListener(eventId) -> the listener or nil; self may come first
int KAMOGfxDevice::_getListener(lua_State* L) { return KAMOGlobalEventSource::GetListenerOf<KAMOGfxDevice>(L); }

// setListener(eventId, function or nil); self may come first
int KAMOGfxDevice::_setListener(lua_State* L) { return KAMOGlobalEventSource::SetListenerOf<KAMOGfxDevice>(L); }

// getMaxTextureUnits() -> the number of texture units
int KAMOGfxDevice::_getMaxTextureUnits(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  state.PushU32(self->GetMaxTextureUnits());
  return 1;
}

// getViewSize() -> width, height of the frame buffer being rendered into
int KAMOGfxDevice::_getViewSize(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  state.PushU32(self->GetWidth());
  state.PushU32(self->GetHeight());
  return 2;
}

// isProgrammable() -> whether the context has a programmable pipeline
int KAMOGfxDevice::_isProgrammable(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  state.PushBoolean(self->IsProgrammable());
  return 1;
}

// setDefaultTexture(texture or what a texture loads from) -> the default
// texture, or nothing: stands in for textures that hold no image; a source
// that loads nothing clears it
int KAMOGfxDevice::_setDefaultTexture(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  KAMOTextureBase* texture = state.GetObject<KAMOTexture>(1, false);
  if (!texture) {
    auto* loaded = new KAMOTexture();
    // A load that fails, or that yields no image, deletes the new texture, so the default is
    // cleared.
    if (loaded->LoadFromLua(state, 1) && !loaded->IsClear()) {
      texture = loaded;
    } else {
      delete loaded;
    }
  }
  self->SetDefaultTexture(texture);
  // A cleared default returns nothing. Otherwise the texture now in use is returned.
  if (!texture) return 0;
  state.PushObjectOrNil(texture);
  return 1;
}

// setPenColor(r = 1, g = 1, b = 1, a = 1)
int KAMOGfxDevice::_setPenColor(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  self->SetPenColor(state.GetColorArgs(1, 1.0f, 1.0f, 1.0f, 1.0f));
  return 0;
}

// setPenWidth(width = 1)
int KAMOGfxDevice::_setPenWidth(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOGfxDevice, "")
  self->SetPenWidth(state.GetFloat(1, 1.0f));
  return 0;
}

// setPointSize(size = 1): points are drawn at one size; kept for scripts
// written against it
int KAMOGfxDevice::_setPointSize(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.GetFloat(1, 1.0f);
  return 0;
}
