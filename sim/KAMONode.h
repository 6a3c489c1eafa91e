// The node of the dependency graph: attributes linked between nodes, and
// updates scheduled when they change.
#pragma once

#include <cstdint>

#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"
#include "sim/KAMOAttrOp.h"

class KAMONode;
class KAMONodeMgr;

// One link between two nodes: the destination pulls the source attribute's
// value into its own attribute at each recomputation. A link with both
// attributes NULL_ATTR only orders updates and passes dirtiness on. Links do
// not retain either node.
struct KAMOAttrLink {
  KAMONode* source = nullptr;
  KAMONode* destination = nullptr;
  KAMOAttrLink* nextPush = nullptr;  // in the source's outgoing list
  KAMOAttrLink* nextPull = nullptr;  // in the destination's incoming list
  uint32_t sourceAttr = KAMOAttrOp::NULL_ATTR;
  uint32_t destinationAttr = KAMOAttrOp::NULL_ATTR;
  bool active = false;

  bool IsNodeLink() const { return sourceAttr == KAMOAttrOp::NULL_ATTR && destinationAttr == KAMOAttrOp::NULL_ATTR; }
};

// An object with numbered attributes that can be read, set, added to and
// linked to other nodes' attributes. Marking a node dirty schedules it, its
// idle sources and its dependents into the node manager's update list in
// dependency order; once per step each scheduled node pulls its links, fires
// EVENT_UPDATE and recomputes itself.
class KAMONode : public virtual KAMOInstanceEventSource {
  KAMO_LUA_FACTORY_CLASS(KAMONode)

 public:
  static constexpr uint32_t EVENT_UPDATE = 0;
  enum State : uint32_t { STATE_IDLE = 0, STATE_ACTIVE = 1, STATE_SCHEDULED = 2, STATE_UPDATING = 3 };

  KAMONode() = default;
  ~KAMONode() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  // Every listener table is made here: a node that never had one is updated
  // without a call into scripts.
  void AffirmListenerTable(KAMOLuaState& state) override;

  // Applies an op to an attribute; true when this node has the attribute.
  // Overrides handle their own class's ids and pass others to their base.
  virtual bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode);

  void MarkDirty();
  void ForceUpdate();
  void DepNodeUpdate();
  // The same within the manager's pass.
  void DepNodeUpdate(KAMONodeMgr& manager);
  bool CheckAttr(uint32_t attrId);
  // The attribute's value when it is a T, else the fallback (also for NULL_ATTR).
  template <typename T>
  T GetAttrValue(uint32_t attrId, T fallback) {
    if (KAMOAttrOp::WithoutFlags(attrId) == KAMOAttrOp::NULL_ATTR) return fallback;
    KAMOAttrOp op;
    HandleAttrOp(attrId, op, KAMOAttrOp::GET);
    return op.GetValue<T>(fallback);
  }
  bool GetLinkedValue(uint32_t attrId, KAMOAttrOp& op);
  // The linked source's value when the link yields a T, else the fallback.
  template <typename T>
  T GetLinkedValue(uint32_t attrId, T fallback) {
    // Most nodes pull nothing: every recomputation asks, so the answer is at hand.
    if (!pullLinks_) return fallback;
    KAMOAttrOp op;
    if (!GetLinkedValue(attrId, op)) return fallback;
    return op.GetValue<T>(fallback);
  }
  // Links (or, without a source, unlinks) the attribute and schedules this
  // node's update.
  void SetAttrLink(uint32_t destinationAttr, KAMONode* source, uint32_t sourceAttr);
  // Breaks the attribute's link, sets its value and schedules the update;
  // an attribute the node lacks is refused (logged, false).
  bool SetAttr(uint32_t attrId, float value, KAMOLuaState* state = nullptr);
  void ClearAttrLink(uint32_t attrId);
  void SetNodeLink(KAMONode* source);
  void ClearNodeLink(KAMONode* source);
  // This node's node link from source, or null.
  KAMOAttrLink* FindNodeLink(KAMONode* source) const;

  // Lists this idle node (and its idle sources) in the current update pass
  // just before dependent, so it is brought up to date first.
  void ActivateBefore(KAMONode* dependent);

  // The state in the current context's update pass.
  uint32_t GetState() const;
  KAMOAttrLink* FindAttrLink(uint32_t attrId) const;

 protected:
  // The node's own recomputation, after its links were pulled.
  virtual void OnRecompute() {}

 private:
  friend class KAMONodeMgr;

  // Lists and schedules this node alone; false when it was scheduled already.
  bool Schedule(KAMONodeMgr& manager);
  // SetAttrLink without the update.
  void LinkAttr(uint32_t destinationAttr, KAMONode* source, uint32_t sourceAttr);
  // The state in the manager's open pass: whatever state_ says, a node
  // listed in an earlier pass is idle, so closing a pass touches no node.
  uint32_t StateIn(const KAMONodeMgr& manager) const;
  void SetState(const KAMONodeMgr& manager, uint32_t state);
  // The walk of DepNodeUpdate for a node that pulls links: its scheduled
  // sources first, then its links, its event and its recomputation.
  void UpdateWithSources(KAMONodeMgr& manager);
  void PullLink(const KAMOAttrLink& link);
  void FireUpdateEvent();
  void FinishUpdate(const KAMONodeMgr& manager);
  void OrderAfterSource(KAMONode* source);
  // Whether both are listed and this node comes first.
  bool IsListedBefore(const KAMONode* other) const;
  KAMOAttrLink* PullLinkAt(uint32_t position) const;
  // Take one link out of a list without scheduling anything; the links that
  // stay are relinked at the head, so they end up in reverse order.
  void RemovePullLink(KAMOAttrLink* link);
  void RemovePushLink(KAMOAttrLink* link);
  template <typename Remove>
  void RemovePullLinks(Remove shouldRemove);

  static int _clearAttrLink(lua_State* L);
  static int _clearNodeLink(lua_State* L);
  static int _forceUpdate(lua_State* L);
  static int _getAttr(lua_State* L);
  static int _getAttrLink(lua_State* L);
  static int _moveAttr(lua_State* L);
  static int _scheduleUpdate(lua_State* L);
  static int _seekAttr(lua_State* L);
  static int _setAttr(lua_State* L);
  static int _setAttrLink(lua_State* L);
  static int _setNodeLink(lua_State* L);

  KAMOAttrLink* pullLinks_ = nullptr;  // links into this node, newest first
  KAMOAttrLink* pushLinks_ = nullptr;  // links out of this node, newest first
  uint32_t state_ = STATE_IDLE;        // meaningful in pass_ alone
  bool hasListenerTable_ = false;
  KAMONode* previous_ = nullptr;  // neighbours in the node manager's update list
  KAMONode* next_ = nullptr;
  uint64_t pass_ = 0;  // the manager's pass in which state_ was set
};
