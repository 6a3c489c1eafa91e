// The particle system: its pool, sprite ring and states, stepped as an
// action and drawn as a prop, then its script functions.
#include "particles/KAMOParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "deck/KAMODeck.h"
#include "deck/KAMOQuadBrush.h"
#include "gfx/KAMOGfxDevice.h"
#include "particles/KAMOParticleState.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "util/RKAffine3x4.h"
#include "util/RKFloat.h"

using RKFloat::kDegToRad;

namespace {

// Padding applied to the item's farthest reach in GrowBounds, so the sprite's box is wider than
// the item itself; for example, a reach of 10 gives a box reaching 14 each way.
constexpr float kBoundsPad = 1.4f;  // room for any rotation of the item

// Returns the largest magnitude among the six box coordinates, and never less than 0. For example,
// min (-3, -1, 0) and max (2, 5, 0) give 5. Because the box is measured from the item's origin,
// this is its farthest reach along any one axis.
float largestAbs(const RKBox& box) {
  float values[] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  float largest = 0.0f;
  for (float v : values) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

}  // namespace

KAMOParticleSystem::KAMOParticleSystem() {
  // Sprites carry their own deck indices, drawn as they stand.
  SetIndex(0);
}

// Live particles release the states retained for them before the table releases its own member
// references. Only the live list is walked.
KAMOParticleSystem::~KAMOParticleSystem() {
  DropParticles();
  ClearStates();
}

void KAMOParticleSystem::RegisterClassTable(KAMOLuaState& state) {
  KAMOProp::RegisterClassTable(state);
  KAMOAction::RegisterClassTable(state);
}

// Both bases' methods go into the instance table first, then the system's own. luaL_register with
// a null name adds them to the table already on the stack.
void KAMOParticleSystem::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOProp::RegisterInstanceMethods(state);
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"capParticles", &_capParticles},
      {"capSprites", &_capSprites},
      {"clearSprites", &_clearSprites},
      {"isIdle", &_isIdle},
      {"getState", &_getState},
      {"pushParticle", &_pushParticle},
      {"pushSprite", &_pushSprite},
      {"reserveParticles", &_reserveParticles},
      {"reserveSprites", &_reserveSprites},
      {"reserveStates", &_reserveStates},
      {"setComputeBounds", &_setComputeBounds},
      {"setSpriteColor", &_setSpriteColor},
      {"setSpriteDeckIdx", &_setSpriteDeckIdx},
      {"setState", &_setState},
      {"surge", &_surge},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// Particles, sprites and states are rebuilt by the effect, not saved.
void KAMOParticleSystem::SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) {
  KAMOProp::SerializeState(state, serializer);
}

void KAMOParticleSystem::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  KAMOProp::DeserializeState(state, deserializer);
}

// The new state is retained before the old one is released, because the old state's last release
// could free a chain that is the only holder of the new one. If the state did not change, nothing
// is retained or released.
void KAMOParticleSystem::TrackState(KAMOParticle& particle, KAMOParticleState* before) {
  if (particle.state == before) return;
  if (particle.state) particle.state->RetainObject();
  if (before) before->ReleaseObject();
}

// The live and free lists are detached before the walk, because callers replace or destroy the
// array their links point into. Each particle leaves with a null state and no link.
void KAMOParticleSystem::DropParticles() {
  KAMOParticle* particle = liveHead_;
  liveHead_ = liveTail_ = nullptr;
  freeHead_ = nullptr;
  while (particle) {
    KAMOParticle* next = particle->next;
    KAMOParticleState* before = particle->state;
    particle->state = nullptr;
    particle->next = nullptr;
    TrackState(*particle, before);
    particle = next;
  }
}

void KAMOParticleSystem::ReserveParticles(uint32_t count, uint32_t userRegisters, KAMOLuaState* state) {
  // walking_ is raised around InitParticle and ProcessParticle. Script calls made from those would
  // otherwise free the particle array being walked.
  if (walking_ > 0) {
    // A plug-in or script called back from the walk would free the
    // particles under it.
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "reserveParticles", static_cast<double>(count),
             "the pool cannot be replaced while its particles are being processed");
    return;
  }
  // Live particles are dropped first because Init below replaces the arrays they live in.
  DropParticles();
  if (userRegisters > kMaxUserRegisters) {
    kamo_log(state, KAMOParticle_ValueClamped_SFFS, "reserveParticles", static_cast<double>(userRegisters),
             static_cast<double>(kMaxUserRegisters), "user registers beyond the script register file");
    userRegisters = kMaxUserRegisters;
  }
  // For example, 252 user registers plus the 4 base registers give 256 floats per particle.
  registerCount_ = userRegisters + kBaseRegisters;
  // The product is taken in 64 bits to catch overflow. For example, 2^30 particles times 256
  // registers is 2^38 floats. registers_ is then not allocated, its size cannot equal floats, and
  // the pool is refused below.
  uint64_t floats = static_cast<uint64_t>(count) * registerCount_;
  particles_.Init(count);
  if (floats <= UINT32_MAX) registers_.Init(static_cast<uint32_t>(floats));
  // The register check is skipped for a count of 0, where floats is 0 and an empty pool is valid.
  if (particles_.Size() != count || (count != 0 && registers_.Size() != floats)) {
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "reserveParticles", static_cast<double>(count),
             "no memory for so many particles; the pool is left empty");
    particles_.Clear();
    registers_.Clear();
    return;
  }
  // Each particle gets its own slice of registerCount_ floats, and the free list is threaded in
  // index order. Pushes therefore take particle 0 first.
  for (float& value : registers_) value = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    KAMOParticle& particle = particles_[i];
    particle = KAMOParticle{};
    particle.registers = registers_.Data() + static_cast<size_t>(i) * registerCount_;
    particle.next = i + 1 < count ? &particles_[i + 1] : nullptr;
  }
  freeHead_ = count != 0 ? &particles_[0] : nullptr;
}

void KAMOParticleSystem::ReserveStates(uint32_t count) {
  // Existing entries are released before the table is replaced. If allocation fails, the cleared
  // table leaves the loop below with nothing to null.
  ClearStates();
  states_.Init(count);
  if (states_.Size() != count) {
    kamo_log(nullptr, KAMOParticle_ValueRefused_SFS, "reserveStates", static_cast<double>(count),
             "no memory for so many states");
    states_.Clear();
  }
  for (KAMOParticleState*& entry : states_) entry = nullptr;
}

void KAMOParticleSystem::ClearStates() {
  // Each entry is nulled before its release, so nothing reached during the release finds the old
  // pointer in the table.
  for (KAMOParticleState*& entry : states_) {
    KAMOParticleState* old = entry;
    entry = nullptr;
    if (old) ReleaseMember(old);
  }
  states_.Clear();
}

void KAMOParticleSystem::ReserveSprites(uint32_t count, KAMOLuaState* state) {
  // The count of the old ring would address slots the new one lacks.
  spriteCount_ = 0;
  sprites_.Init(count);
  if (sprites_.Size() != count) {
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "reserveSprites", static_cast<double>(count),
             "no memory for so many sprites; the ring is left empty");
    sprites_.Clear();
  }
}

void KAMOParticleSystem::SetState(uint32_t index, KAMOParticleState* particleState) {
  // Indices are 1-based, so 0 is out of range and ignored. That is also what setState does without
  // an index.
  if (index < 1 || index > states_.Size()) return;
  KAMOParticleState*& entry = states_[index - 1];
  if (entry == particleState) return;
  // The new state is acquired before the old one is released, for the same reason as in
  // TrackState. Setting the same state twice changes nothing.
  if (particleState) AcquireMember(particleState);
  KAMOParticleState* old = entry;
  entry = particleState;
  if (old) ReleaseMember(old);
}

KAMOParticleState* KAMOParticleSystem::GetState(uint32_t index) const {
  if (index < 1 || index > states_.Size()) return nullptr;
  return states_[index - 1];
}

uint32_t KAMOParticleSystem::GetLiveCount() const {
  uint32_t count = 0;
  // This walks the live list, so its cost grows with the number of live particles.
  for (const KAMOParticle* particle = liveHead_; particle; particle = particle->next) ++count;
  return count;
}

void KAMOParticleSystem::AppendLive(KAMOParticle* particle) {
  // The link is cleared because the particle may still carry its link from the list it came from.
  particle->next = nullptr;
  if (liveTail_) {
    liveTail_->next = particle;
  } else {
    liveHead_ = particle;
  }
  liveTail_ = particle;
}

bool KAMOParticleSystem::PushParticle(float x, float y, float dx, float dy) {
  // A spent, capped pool fails before the state is checked. Without a state in entry 1, nothing is
  // taken from either list.
  if (!freeHead_ && capParticles_) return false;
  KAMOParticleState* first = GetState(1);
  if (!first) return false;
  KAMOParticle* particle = freeHead_;
  if (particle) {
    freeHead_ = particle->next;
  } else {
    // The pool is spent: the oldest particle starts over.
    particle = liveHead_;
    // A pool of size 0 has neither free nor live particles, so the push fails even when uncapped.
    if (!particle) return false;
    liveHead_ = particle->next;
    if (!liveHead_) liveTail_ = nullptr;
  }
  float* registers = particle->registers;
  registers[0] = x;
  registers[1] = y;
  registers[2] = dx;
  registers[3] = dy;
  // Registers 0 to 3 hold x, y, dx and dy. User registers are zeroed so a recycled particle
  // carries nothing from its last life.
  for (uint32_t i = kBaseRegisters; i < registerCount_; ++i) registers[i] = 0.0f;
  // For a recycled particle this is its previous state. TrackState releases it only after
  // InitParticle has set and retained the new one.
  KAMOParticleState* before = particle->state;
  ++walking_;
  first->InitParticle(*this, *particle);
  --walking_;
  TrackState(*particle, before);
  // Appending at the tail keeps the live list oldest first, so the next recycle takes the oldest
  // particle.
  AppendLive(particle);
  return true;
}

uint32_t KAMOParticleSystem::Surge(int64_t count, float x, float y, float dx, float dy, KAMOLuaState* state) {
  if (count < 0) {
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "surge", static_cast<double>(count), "a count cannot be negative");
    return 0;
  }
  if (count > kMaxSurge) {
    kamo_log(state, KAMOParticle_ValueClamped_SFFS, "surge", static_cast<double>(count), static_cast<double>(kMaxSurge),
             "too many particles for one surge");
    count = kMaxSurge;
  }
  // The return value counts attempts, not successes. For example, a surge of 3 into a capped, full
  // pool returns 3 although nothing was pushed.
  for (int64_t i = 0; i < count; ++i) PushParticle(x, y, dx, dy);
  return static_cast<uint32_t>(count);
}

bool KAMOParticleSystem::AddSprite(const BASOParticleSprite& sprite) {
  if (!PushSprite(sprite)) return false;
  MarkDirty();
  return true;
}

bool KAMOParticleSystem::PushSprite(const BASOParticleSprite& sprite) {
  uint32_t capacity = sprites_.Size();
  KAMODeck* deck = GetDeck();
  // Without a deck nothing could be drawn or bounded, so the sprite is refused.
  if (capacity == 0 || !deck) return false;
  if (spriteCount_ >= capacity && capSprites_) return false;
  // Once the ring is full, the slot of the oldest sprite is overwritten. With capacity 4, the
  // seventh push (count 6) lands in slot 2, which held the third sprite, the oldest still drawn.
  uint32_t slot = spriteCount_ < capacity ? spriteCount_ : spriteCount_ % capacity;
  // The count wraps only after four billion sprites; the ring stays full.
  if (spriteCount_ != UINT32_MAX) ++spriteCount_;
  sprites_[slot] = sprite;
  // Bounds nobody asks for are not kept: most systems count as everywhere.
  if (computeBounds_) GrowBounds(sprite, *deck, spriteCount_ == 1);
  return true;
}

void KAMOParticleSystem::GrowBounds(const BASOParticleSprite& sprite, KAMODeck& deck, bool first) {
  // The item's box is scaled by the sprite's own scales, and z is flattened. r then bounds any
  // rotation of it about the sprite's position. For example, a reach of 8 with xScale 2 gives 16,
  // padded to 22.4.
  RKBox box = deck.GetBounds(sprite.deckIndex, GetRemapper());
  box.Scale(RKMetaVec3D<float>{sprite.xScale, sprite.yScale, 0.0f});
  float r = largestAbs(box) * kBoundsPad;
  RKBox spriteBox;
  spriteBox.Init(-r, r, r, -r, -r, r);
  spriteBox.Offset(RKMetaVec3D<float>{sprite.x, sprite.y, 0.0f});
  if (first) {
    bounds_ = spriteBox;
  } else {
    bounds_.Grow(spriteBox);
  }
}

void KAMOParticleSystem::SetComputeBounds(bool compute) {
  // Turning bounds on rebuilds them from the sprites still in the ring. Turning them off keeps the
  // box, but GetModelBounds then reports global bounds.
  if (compute && !computeBounds_) {
    // The box of the sprites pushed while bounds were not kept.
    bounds_.Init(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    KAMODeck* deck = GetDeck();
    uint32_t n = deck ? GetDrawnSpriteCount() : 0;
    for (uint32_t i = 0; i < n; ++i) GrowBounds(GetDrawnSprite(i), *deck, i == 0);
  }
  computeBounds_ = compute;
}

BASOParticleSprite* KAMOParticleSystem::GetLastSprite() {
  if (spriteCount_ == 0 || sprites_.Size() == 0) return nullptr;
  // The slot of the latest push. For example, with count 6 and capacity 4, this is slot 1.
  return &sprites_[(spriteCount_ - 1) % sprites_.Size()];
}

uint32_t KAMOParticleSystem::GetDrawnSpriteCount() const { return std::min(spriteCount_, sprites_.Size()); }

// Callers keep i below GetDrawnSpriteCount, so capacity is never 0 here.
const BASOParticleSprite& KAMOParticleSystem::GetDrawnSprite(uint32_t i) const {
  uint32_t capacity = sprites_.Size();
  // The oldest sprite sits where the next push would go. For example, with count 6 and capacity 4,
  // first is 2, so i of 0 to 3 reads slots 2, 3, 0 and 1, which hold the third to sixth pushes.
  uint32_t first = spriteCount_ > capacity ? spriteCount_ % capacity : 0;
  return sprites_[(first + i) % capacity];
}

const KAMOParticle* KAMOParticleSystem::GetLiveParticle(uint32_t n) const {
  const KAMOParticle* particle = liveHead_;
  // This walk stops early at the end of the list, returning null when n reaches past the last live
  // particle.
  for (; particle && n > 0; --n) particle = particle->next;
  return particle;
}

void KAMOParticleSystem::OnUpdate(float step) {
  // Sprites and bounds are rebuilt every step from what the states push. With no live particles,
  // nothing remains to draw.
  spriteCount_ = 0;
  bounds_.Init(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  if (!liveHead_) return;
  KAMOParticle* particle = liveHead_;
  // The list is detached for the walk. Particles pushed during it join the rebuilt list and are
  // not processed until the next step, and a recycle can only take one already processed this
  // step.
  liveHead_ = liveTail_ = nullptr;
  ++walking_;
  while (particle) {
    KAMOParticle* next = particle->next;
    KAMOParticleState* before = particle->state;
    if (before) before->ProcessParticle(*this, *particle, step);
    TrackState(*particle, before);
    if (particle->state) {
      AppendLive(particle);
    } else {
      // Particles whose state became null go to the front of the free list and are reused first.
      particle->next = freeHead_;
      freeHead_ = particle;
    }
    particle = next;
  }
  --walking_;
  // A redraw is requested only when bounds are kept, because otherwise the system already counts
  // as everywhere.
  if (computeBounds_ && spriteCount_ > 0) MarkDirty();
}

uint32_t KAMOParticleSystem::GetModelBounds(RKBox& box) {
  // The system is treated as global unless bounds are kept, and then bounds_ covers the sprites of
  // the last step or push.
  if (!computeBounds_) return BOUNDS_GLOBAL;
  box = bounds_;
  return BOUNDS_OK;
}

void KAMOParticleSystem::Draw(int32_t) {
  KAMODeck* deck = GetDeck();
  uint32_t capacity = sprites_.Size();
  if (!IsVisible() || !deck || capacity == 0) return;
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  if (KAMOTransformBase* uv = GetUVTransform()) {
    device->SetUVTransform(uv->GetLocalToWorldMtx());
  } else {
    device->SetUVTransform();
  }
  ApplyGfxState();

  // Decks whose items all draw one quad take the batched path, which sets no per-sprite transform.
  if (const KAMOQuadBrush* quad = deck->GetSoleQuad()) {
    DrawQuads(*device, *quad);
    return;
  }
  uint32_t n = GetDrawnSpriteCount();
  for (uint32_t i = 0; i < n; ++i) {
    const BASOParticleSprite& sprite = GetDrawnSprite(i);
    device->SetPenColor(sprite.red, sprite.green, sprite.blue, sprite.alpha);
    RKAffine3x4 world;
    // Scale, then rotation from degrees about z, then the sprite's position. This is combined with
    // the system's local-to-world matrix.
    world.ScRoTr(sprite.xScale, sprite.yScale, 1.0f, 0.0f, 0.0f, sprite.rotation * kDegToRad, sprite.x, sprite.y, 0.0f);
    world.Multiply(world, GetLocalToWorldMtx());
    device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, world);
    // The system's index is added to each sprite's own index, so with the index of 0 set at
    // construction the sprites are drawn as they stand.
    deck->Draw(sprite.deckIndex + GetIndex(), GetRemapper());
  }
}

// As the deck would draw each sprite's quad under the sprite's own world
// transform, but with the transform applied here, in the system's space: the
// device's transform stays the system's, and the quads go into one batch.
void KAMOParticleSystem::DrawQuads(KAMOGfxDevice& device, const KAMOQuadBrush& quad) {
  KAMOQuadBrush::PrepareDevice();
  device.SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, GetLocalToWorldMtx());
  KAMODeckRemapper* remapper = GetRemapper();
  uint32_t n = GetDrawnSpriteCount();
  for (uint32_t i = 0; i < n; ++i) {
    const BASOParticleSprite& sprite = GetDrawnSprite(i);
    device.SetPenColor(sprite.red, sprite.green, sprite.blue, sprite.alpha);
    // A resolved index of 0 draws nothing, so its sprite is skipped. The flip bits are read from
    // the resolved index.
    uint32_t index = KAMODeck::Resolve(sprite.deckIndex + GetIndex(), remapper);
    if (index == 0) continue;
    // The item's flips scale the quad before the sprite turns it.
    float xScale = index & KAMODeck::FLIP_X_BIT ? -sprite.xScale : sprite.xScale;
    float yScale = index & KAMODeck::FLIP_Y_BIT ? -sprite.yScale : sprite.yScale;
    // Unrotated sprites skip the trig, because a sine of 0 and cosine of 1 leave corners unturned.
    float s = 0.0f;
    float c = 1.0f;
    if (sprite.rotation != 0.0f) {
      float angle = sprite.rotation * kDegToRad;
      s = rk_sin(angle);
      c = rk_cos(angle);
    }
    RKMetaVec4D<float> corners[4];
    for (int k = 0; k < 4; ++k) {
      float x = quad.vtx[k].x * xScale;
      float y = quad.vtx[k].y * yScale;
      // This is a rotation about the sprite's origin, then a move to its position. For example, at
      // 90 degrees s is 1 and c is 0, so corner (1, 0) becomes (0, 1) plus the sprite's x and y.
      corners[k].Init(c * x - s * y + sprite.x, s * x + c * y + sprite.y, 0.0f, 1.0f);
    }
    device.WriteQuad(corners, quad.uv);
  }
}

// capParticles(flag = true): pushes fail instead of restarting the oldest particle
int KAMOParticleSystem::_capParticles(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Ub")
  self->CapParticles(state.GetBoolean(2, true));
  return 0;
}

// capSprites(flag = true): a full ring refuses sprites instead of overwriting the oldest
int KAMOParticleSystem::_capSprites(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Ub")
  self->CapSprites(state.GetBoolean(2, true));
  return 0;
}

// clearSprites(): nothing is drawn until sprites are pushed again
int KAMOParticleSystem::_clearSprites(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "U")
  self->ClearSprites();
  return 0;
}

// isIdle(): true when no particle is live
int KAMOParticleSystem::_isIdle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "U")
  state.PushBoolean(self->IsIdle());
  return 1;
}

// getState(index = 1): the state in that entry, or nothing
int KAMOParticleSystem::_getState(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Un")
  KAMOParticleState* particleState = self->GetState(state.GetU32(2, 1));
  if (!particleState) return 0;
  particleState->PushUserdata(state);
  return 1;
}

// pushParticle(x = 0, y = 0, dx = 0, dy = 0): a new particle in state 1; false when refused
int KAMOParticleSystem::_pushParticle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Unnnn")
  state.PushBoolean(self->PushParticle(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                                       state.GetFloat(5, 0.0f)));
  return 1;
}

// pushSprite(x = 0, y = 0, rotation = 0, xScale = 1, yScale = 1): a white sprite of item 1
int KAMOParticleSystem::_pushSprite(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Unnnnn")
  BASOParticleSprite sprite;
  sprite.x = state.GetFloat(2, 0.0f);
  sprite.y = state.GetFloat(3, 0.0f);
  sprite.rotation = state.GetFloat(4, 0.0f);
  sprite.xScale = state.GetFloat(5, 1.0f);
  sprite.yScale = state.GetFloat(6, 1.0f);
  // AddSprite is used because a script call comes outside the step and must schedule the redraw
  // itself.
  state.PushBoolean(self->AddSprite(sprite));
  return 1;
}

// reserveParticles(count = 0, userRegisters = 0): a new pool; live particles are dropped
int KAMOParticleSystem::_reserveParticles(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Unn")
  self->ReserveParticles(state.GetU32(2, 0), state.GetU32(3, 0), &state);
  return 0;
}

// reserveSprites(count = 0): a new, empty ring
int KAMOParticleSystem::_reserveSprites(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Un")
  self->ReserveSprites(state.GetU32(2, 0), &state);
  return 0;
}

// reserveStates(count = 0): a table of empty entries
int KAMOParticleSystem::_reserveStates(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Un")
  self->ReserveStates(state.GetU32(2, 0));
  return 0;
}

// setComputeBounds(flag = false): bound the sprites instead of counting as everywhere
int KAMOParticleSystem::_setComputeBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Ub")
  self->SetComputeBounds(state.GetBoolean(2, false));
  return 0;
}

// setSpriteColor(r = 1, g = 1, b = 1, a = 1): recolours the last sprite pushed
int KAMOParticleSystem::_setSpriteColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Unnnn")
  BASOParticleSprite* sprite = self->GetLastSprite();
  if (!sprite) return 0;
  sprite->red = state.GetFloat(2, 1.0f);
  sprite->green = state.GetFloat(3, 1.0f);
  sprite->blue = state.GetFloat(4, 1.0f);
  sprite->alpha = state.GetFloat(5, 1.0f);
  return 0;
}

// setSpriteDeckIdx(index): the deck item of the last sprite pushed
int KAMOParticleSystem::_setSpriteDeckIdx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Un")
  BASOParticleSprite* sprite = self->GetLastSprite();
  if (!sprite) return 0;
  // With no index given, the sprite keeps its current deck index.
  sprite->deckIndex = state.GetU32(2, sprite->deckIndex);
  return 0;
}

// setState(index, state or nil): entry index (from 1) of the table
int KAMOParticleSystem::_setState(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "UNu")
  self->SetState(state.GetU32(2, 0), state.GetObject<KAMOParticleState>(3, true));
  return 0;
}

// surge(count = 1, x = 0, y = 0, dx = 0, dy = 0): count particles at one place
int KAMOParticleSystem::_surge(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleSystem, "Unnnnn")
  self->Surge(state.GetInt64(2, 1), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f),
              state.GetFloat(6, 0.0f), &state);
  return 0;
}
