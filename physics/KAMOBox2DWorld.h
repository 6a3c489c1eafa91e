// The Box2D world: steps as an action and holds its bodies, fixtures and
// joints.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "physics/KAMOBox2DPrim.h"
#include "script/KAMOLibraryScope.h"
#include "sim/KAMOAction.h"

class KAMOBox2DArbiter;
class KAMOBox2DBody;
class KAMOBox2DDebugDraw;
class KAMOBox2DFixture;
class KAMOBox2DJoint;
class KAMOGfxDevice;

// A Box2D world that steps as an action. It holds every body, fixture and
// joint it made until their Box2D objects go. Destruction asked for while
// Box2D is busy (stepping, or calling a collision handler from any of its
// calls) waits for the end of that call; world-changing calls are refused
// then, since Box2D would assert.
class KAMOBox2DWorld : public KAMOAction, public b2DestructionListener {
  KAMO_LUA_FACTORY_CLASS(KAMOBox2DWorld)

 public:
  enum DebugDrawFlags : uint32_t {
    DEBUG_DRAW_SHAPES = 1,
    DEBUG_DRAW_JOINTS = 2,
    DEBUG_DRAW_BOUNDS = 4,
    DEBUG_DRAW_PAIRS = 8,
    DEBUG_DRAW_CENTERS = 16,
    DEBUG_DRAW_DEFAULT = 19,
  };

  // Marks the world busy for a scope: Box2D may call collision handlers
  // inside. Leaving the outermost scope runs the deferred destruction.
  class LockScope {
   public:
    explicit LockScope(KAMOBox2DWorld& world) : world_(world), previous_(world.lock_) { world.lock_ = true; }
    ~LockScope();
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

   private:
    KAMOBox2DWorld& world_;
    bool previous_;
  };

  KAMOBox2DWorld();
  ~KAMOBox2DWorld() override;

  // Runs work, which calls into Box2D, with the world busy. A collision
  // handler's error must not unwind through Box2D (its stack allocator and
  // lock would stay as they were): it is raised once Box2D has returned and
  // the destruction it deferred has run.
  template <typename Work>
  void CallBox2D(Work work) {
    KAMOLibraryScope box2dCalls;
    {
      LockScope lock(*this);
      work();
    }
    box2dCalls.RaiseCaught();
  }

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool IsDone() override { return false; }

  b2World& GetBox2DWorld() { return *box2d_; }
  float GetUnitsToMeters() const { return unitsToMeters_; }
  // Refused (false) unless finite and above 0.
  bool SetUnitsToMeters(float factor);
  bool IsLocked() const { return lock_ || box2d_->IsLocked(); }
  // True, with message 14, while world-changing calls must wait.
  bool RefuseWhileLocked(KAMOLuaState* state) const;

  void SetIterations(uint32_t velocity, uint32_t position);
  uint32_t GetVelocityIterations() const { return velocityIterations_; }
  uint32_t GetPositionIterations() const { return positionIterations_; }
  // Box2D 2.4 fixes its sleep settings when it is built: these are kept and
  // reported, and sleeping follows Box2D's own constants (0.5 s, 0.01 m/s,
  // 2 degrees).
  float GetTimeToSleep() const { return timeToSleep_; }
  void SetTimeToSleep(float seconds) { timeToSleep_ = seconds; }
  float GetLinearSleepTolerance() const { return linearSleepTolerance_; }
  void SetLinearSleepTolerance(float meters) { linearSleepTolerance_ = meters; }
  float GetAngularSleepTolerance() const { return angularSleepTolerance_; }
  void SetAngularSleepTolerance(float radians) { angularSleepTolerance_ = radians; }
  uint32_t GetDebugDrawFlags() const;
  void SetDebugDrawFlags(uint32_t flags);

  // In world units per second squared.
  b2Vec2 GetGravity() const;
  void SetGravity(const b2Vec2& gravity);
  // Steps Box2D by the seconds, then marks the moved bodies for the node
  // update (the action does this every simulation step).
  void Step(float step);

  // Creation, with the holds; checked by the callers. Null when locked. The
  // body's position is in world units.
  KAMOBox2DBody* AddBody(b2BodyType type, const b2Vec2& position);
  void AdoptFixture(KAMOBox2DFixture& fixture, b2Fixture* box2dFixture);
  void AdoptJoint(KAMOBox2DJoint& joint, const b2JointDef& def, KAMOBox2DBody* bodyA, KAMOBox2DBody* bodyB);

  // Queues the object and runs the destroy pass (at once unless busy).
  void ScheduleDestruction(KAMOBox2DPrim& prim);
  void DestroyPrims();
  // Box2D reached a joint's end without being asked by its wrapper: the
  // wrapper forgets it and the world gives up its hold.
  void Forget(KAMOBox2DJoint& joint);
  // Destroys first the gear joints that couple the joint (Box2D keeps
  // pointers to the joints a gear couples).
  void DestroyGearsOf(b2Joint* joint);

  // The fixture nearest along the ray from p1 to p2 (meters): false when
  // the ray hits nothing.
  bool RayCast(const b2Vec2& p1, const b2Vec2& p2, b2Vec2& point, b2Fixture*& fixture);

  // Draws Box2D's debug shapes through the device in world units; the
  // caller has set the view and projection and flushes afterwards.
  void DrawDebug();
  void DrawDebug(KAMOGfxDevice& device);
  // Lets layers hold a world and draw its debug shapes.
  static void InstallLayerHooks();

  // The arbiter on the stack, held from its first push on.
  bool PushArbiter(KAMOLuaState& state);
  KAMOBox2DArbiter& GetArbiter() { return *arbiter_; }

 protected:
  void OnUpdate(float step) override;

 private:
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture* fixture) override;
  // Takes the head off a destroy list, destroys it and gives up the hold.
  void DestroyHead(KAMOBox2DPrim*& list);
  void Release(KAMOBox2DPrim& prim);

  static int _addBody(lua_State* L);
  // The kinds made from an anchor and an axis, and from an anchor alone.
  template <typename Kind>
  static int _addAxisJoint(lua_State* L);
  template <typename Kind>
  static int _addAnchorJoint(lua_State* L);
  static int _addDistanceJoint(lua_State* L);
  static int _addFrictionJoint(lua_State* L);
  static int _addGearJoint(lua_State* L);
  static int _addMouseJoint(lua_State* L);
  static int _addPulleyJoint(lua_State* L);
  static int _addRopeJoint(lua_State* L);
  static int _getAngularSleepTolerance(lua_State* L);
  static int _getAutoClearForces(lua_State* L);
  static int _getGravity(lua_State* L);
  static int _getLinearSleepTolerance(lua_State* L);
  static int _getTimeToSleep(lua_State* L);
  static int _setAngularSleepTolerance(lua_State* L);
  static int _setAutoClearForces(lua_State* L);
  static int _setDebugDrawEnabled(lua_State* L);
  static int _setDebugDrawFlags(lua_State* L);
  static int _setGravity(lua_State* L);
  static int _setIterations(lua_State* L);
  static int _setLinearSleepTolerance(lua_State* L);
  static int _setTimeToSleep(lua_State* L);
  static int _setUnitsToMeters(lua_State* L);
  static int _getRayCast(lua_State* L);

  bool lock_ = false;
  std::unique_ptr<b2World> box2d_;
  std::unique_ptr<KAMOBox2DDebugDraw> debugDraw_;
  KAMOBox2DArbiter* arbiter_ = nullptr;
  bool arbiterHeld_ = false;  // as a member, from its first push on
  uint32_t velocityIterations_ = 10;
  uint32_t positionIterations_ = 10;
  float unitsToMeters_ = 1.0f;
  float timeToSleep_ = 0.5f;
  float linearSleepTolerance_ = 0.01f;
  float angularSleepTolerance_ = 2.0f * kBox2DDegToRad;
  KAMOBox2DPrim* destroyBodies_ = nullptr;
  KAMOBox2DPrim* destroyFixtures_ = nullptr;
  KAMOBox2DPrim* destroyJoints_ = nullptr;
};
