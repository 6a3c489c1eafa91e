// The dependency graph's node: attribute links, the scheduling of updates,
// the update pass's per-node work, then the script functions.
#include "sim/KAMONode.h"

#include <vector>

#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOEaseDriver.h"
#include "sim/KAMONodeMgr.h"

namespace {
constexpr uint32_t kNullAttr = KAMOAttrOp::NULL_ATTR;
}

KAMONode::~KAMONode() {
  // Far nodes keep their last values and are not scheduled.
  while (KAMOAttrLink* link = pullLinks_) {
    pullLinks_ = link->nextPull;
    link->source->RemovePushLink(link);
    delete link;
  }
  while (KAMOAttrLink* link = pushLinks_) {
    pushLinks_ = link->nextPush;
    link->destination->RemovePullLink(link);
    delete link;
  }
  KAMONodeMgr* manager = KAMONodeMgr::Get();
  if (manager && StateIn(*manager) != STATE_IDLE) manager->Remove(this);
}

void KAMONode::RegisterClassTable(KAMOLuaState& state) {
  state.PushU32(EVENT_UPDATE);
  lua_setfield(state, -2, "EVENT_UPDATE");
}

void KAMONode::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOInstanceEventSource::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clearAttrLink", &_clearAttrLink},
      {"clearNodeLink", &_clearNodeLink},
      {"forceUpdate", &_forceUpdate},
      {"getAttr", &_getAttr},
      {"getAttrLink", &_getAttrLink},
      {"moveAttr", &_moveAttr},
      {"scheduleUpdate", &_scheduleUpdate},
      {"seekAttr", &_seekAttr},
      {"setAttr", &_setAttr},
      {"setAttrLink", &_setAttrLink},
      {"setNodeLink", &_setNodeLink},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMONode::AffirmListenerTable(KAMOLuaState& state) {
  KAMOInstanceEventSource::AffirmListenerTable(state);
  hasListenerTable_ = true;
}

bool KAMONode::HandleAttrOp(uint32_t, KAMOAttrOp&, uint32_t) { return false; }

// Graphs may chain nodes a hundred thousand deep, so the walks below keep
// stacks of their own instead of recursing: each entry is the next link to
// follow out of one node, and the order is that of a depth-first recursion.

void KAMONode::MarkDirty() {
  KAMONodeMgr* manager = KAMONodeMgr::Get();
  if (!manager || !Schedule(*manager) || !pushLinks_) return;
  // Then every dependent, depth first.
  std::vector<KAMOAttrLink*> pending{pushLinks_};
  while (!pending.empty()) {
    KAMOAttrLink*& link = pending.back();
    if (!link) {
      pending.pop_back();
      continue;
    }
    KAMONode* destination = link->destination;
    link = link->nextPush;
    if (destination->Schedule(*manager) && destination->pushLinks_) pending.push_back(destination->pushLinks_);
  }
}

uint32_t KAMONode::StateIn(const KAMONodeMgr& manager) const {
  return pass_ == manager.GetPass() ? state_ : STATE_IDLE;
}

void KAMONode::SetState(const KAMONodeMgr& manager, uint32_t state) {
  state_ = state;
  pass_ = manager.GetPass();
}

uint32_t KAMONode::GetState() const {
  KAMONodeMgr* manager = KAMONodeMgr::Get();
  return manager ? StateIn(*manager) : STATE_IDLE;
}

bool KAMONode::Schedule(KAMONodeMgr& manager) {
  uint32_t state = StateIn(manager);
  if (state == STATE_SCHEDULED || state == STATE_UPDATING) return false;
  SetState(manager, STATE_SCHEDULED);
  if (state == STATE_IDLE) {
    manager.PushBack(this);
    for (KAMOAttrLink* link = pullLinks_; link; link = link->nextPull) {
      if (link->source->StateIn(manager) == STATE_IDLE) link->source->ActivateBefore(this);
    }
  }
  return true;
}

void KAMONode::ForceUpdate() {
  MarkDirty();
  DepNodeUpdate();
}

// A scheduled node first brings its scheduled sources up to date, then pulls
// its links, fires EVENT_UPDATE and recomputes.
void KAMONode::DepNodeUpdate() {
  // Without a manager nothing is scheduled.
  if (KAMONodeMgr* manager = KAMONodeMgr::Get()) DepNodeUpdate(*manager);
}

void KAMONode::DepNodeUpdate(KAMONodeMgr& manager) {
  if (StateIn(manager) != STATE_SCHEDULED) {
    FinishUpdate(manager);
    return;
  }
  state_ = STATE_UPDATING;
  if (pullLinks_) {
    UpdateWithSources(manager);
    return;
  }
  // Most nodes (every free-standing prop) pull nothing: no walk to set up.
  FireUpdateEvent();
  OnRecompute();
  FinishUpdate(manager);
}

void KAMONode::UpdateWithSources(KAMONodeMgr& manager) {
  struct Level {
    KAMONode* node;
    KAMOAttrLink* link;     // the next link to pull
    uint32_t position;      // its place in the node's list
    bool waitingForSource;  // the link's source is being updated
  };
  std::vector<Level> levels;
  levels.push_back({this, pullLinks_, 0, false});
  while (!levels.empty()) {
    Level& level = levels.back();
    KAMONode* node = level.node;
    if (level.waitingForSource) {
      // The source's listeners may have made or removed links of this node.
      level.waitingForSource = false;
      level.link = node->PullLinkAt(level.position);
      if (level.link) {
        node->PullLink(*level.link);
        level.link = level.link->nextPull;
        ++level.position;
      }
      continue;
    }
    if (!level.link) {
      levels.pop_back();
      node->FireUpdateEvent();
      node->OnRecompute();
      node->FinishUpdate(manager);
      continue;
    }
    KAMONode* source = level.link->source;
    if (source->StateIn(manager) == STATE_SCHEDULED) {
      level.waitingForSource = true;
      source->state_ = STATE_UPDATING;
      levels.push_back({source, source->pullLinks_, 0, false});  // level is stale from here
      continue;
    }
    node->PullLink(*level.link);
    level.link = level.link->nextPull;
    ++level.position;
  }
}

void KAMONode::FinishUpdate(const KAMONodeMgr& manager) {
  // Only a listed node can be active.
  if (StateIn(manager) != STATE_IDLE) state_ = STATE_ACTIVE;
}

void KAMONode::PullLink(const KAMOAttrLink& link) {
  if (!link.active) return;
  KAMOAttrOp op;
  link.source->HandleAttrOp(link.sourceAttr, op, KAMOAttrOp::GET);
  HandleAttrOp(link.destinationAttr, op, KAMOAttrOp::SET);
}

void KAMONode::FireUpdateEvent() {
  if (!hasListenerTable_) return;
  kamo_script_call([this](KAMOLuaState& state) {
    if (PushListenerFunctionAndSelf(EVENT_UPDATE, state)) state.CallWithTraceback(1, 0);
  });
}

KAMOAttrLink* KAMONode::PullLinkAt(uint32_t position) const {
  KAMOAttrLink* link = pullLinks_;
  for (; link && position; --position) link = link->nextPull;
  return link;
}

bool KAMONode::CheckAttr(uint32_t attrId) {
  if (attrId == kNullAttr) return false;
  KAMOAttrOp op;
  HandleAttrOp(attrId, op, KAMOAttrOp::CHECK);
  return op.GetFlags() != 0;
}

KAMOAttrLink* KAMONode::FindAttrLink(uint32_t attrId) const {
  uint32_t key = KAMOAttrOp::WithoutFlags(attrId);
  for (KAMOAttrLink* link = pullLinks_; link; link = link->nextPull) {
    if (!link->IsNodeLink() && KAMOAttrOp::WithoutFlags(link->destinationAttr) == key) return link;
  }
  return nullptr;
}

bool KAMONode::GetLinkedValue(uint32_t attrId, KAMOAttrOp& op) {
  uint32_t key = KAMOAttrOp::WithoutFlags(attrId);
  for (KAMOAttrLink* link = pullLinks_; link; link = link->nextPull) {
    if (KAMOAttrOp::WithoutFlags(link->destinationAttr) != key || !(link->sourceAttr & KAMOAttrOp::ATTR_READ)) continue;
    link->source->HandleAttrOp(link->sourceAttr, op, KAMOAttrOp::GET);
    return true;
  }
  return false;
}

void KAMONode::SetAttrLink(uint32_t destinationAttr, KAMONode* source, uint32_t sourceAttr) {
  LinkAttr(destinationAttr, source, sourceAttr);
  MarkDirty();
}

bool KAMONode::SetAttr(uint32_t attrId, float value, KAMOLuaState* state) {
  if (attrId == kNullAttr || !CheckAttr(attrId)) {
    kamo_log(state, KAMONode_AttributeNotFound);
    return false;
  }
  ClearAttrLink(KAMOAttrOp::WithoutFlags(attrId));
  KAMOAttrOp op;
  op.SetValue(value);
  HandleAttrOp(attrId, op, KAMOAttrOp::SET);
  MarkDirty();
  return true;
}

void KAMONode::LinkAttr(uint32_t destinationAttr, KAMONode* source, uint32_t sourceAttr) {
  if (KAMOAttrOp::WithoutFlags(destinationAttr) == kNullAttr) return;
  if (!source || KAMOAttrOp::WithoutFlags(sourceAttr) == kNullAttr || !source->CheckAttr(sourceAttr)) {
    ClearAttrLink(KAMOAttrOp::WithoutFlags(destinationAttr));
    return;
  }
  KAMOAttrOp destinationCheck;
  HandleAttrOp(destinationAttr, destinationCheck, KAMOAttrOp::CHECK);
  KAMOAttrOp sourceCheck;
  source->HandleAttrOp(sourceAttr, sourceCheck, KAMOAttrOp::CHECK);

  KAMOAttrLink* link = FindAttrLink(destinationAttr);
  if (link && link->source != source) {
    link->source->RemovePushLink(link);
    link->nextPush = source->pushLinks_;
    source->pushLinks_ = link;
  } else if (!link) {
    link = new KAMOAttrLink;
    link->destination = this;
    link->destinationAttr = KAMOAttrOp::WithoutFlags(destinationAttr) | destinationCheck.GetFlags();
    link->nextPush = source->pushLinks_;
    source->pushLinks_ = link;
    link->nextPull = pullLinks_;
    pullLinks_ = link;
  }
  link->source = source;
  link->sourceAttr = KAMOAttrOp::WithoutFlags(sourceAttr) | sourceCheck.GetFlags();
  link->active = (link->sourceAttr & KAMOAttrOp::ATTR_READ) && (link->destinationAttr & KAMOAttrOp::ATTR_WRITE);
  OrderAfterSource(source);
}

void KAMONode::ClearAttrLink(uint32_t attrId) {
  uint32_t key = KAMOAttrOp::WithoutFlags(attrId);
  RemovePullLinks([key](KAMOAttrLink* link) {
    return !link->IsNodeLink() && KAMOAttrOp::WithoutFlags(link->destinationAttr) == key;
  });
}

// A node link is in both the destination's pull list and the source's push
// list: walking both in turn finds it within the shorter one, so a holder of
// many sources (a text's colour styles) links and unlinks each at once.
KAMOAttrLink* KAMONode::FindNodeLink(KAMONode* source) const {
  KAMOAttrLink* pull = pullLinks_;
  KAMOAttrLink* push = source->pushLinks_;
  for (; pull && push; pull = pull->nextPull, push = push->nextPush) {
    if (pull->IsNodeLink() && pull->source == source) return pull;
    if (push->IsNodeLink() && push->destination == this) return push;
  }
  return nullptr;
}

void KAMONode::SetNodeLink(KAMONode* source) {
  if (!source || source == this || FindNodeLink(source)) return;
  auto* link = new KAMOAttrLink;
  link->source = source;
  link->destination = this;
  link->active = true;
  link->nextPush = source->pushLinks_;
  source->pushLinks_ = link;
  link->nextPull = pullLinks_;
  pullLinks_ = link;
  OrderAfterSource(source);
}

void KAMONode::ClearNodeLink(KAMONode* source) {
  KAMOAttrLink* link = source ? FindNodeLink(source) : nullptr;
  if (!link) return;
  source->RemovePushLink(link);
  RemovePullLink(link);
  delete link;
}

// Takes the matching links out of both lists and frees them; kept links are
// pushed back at the head, so they end up in reverse order. Removing an
// attribute link schedules this node (once per link), a node link does not.
template <typename Remove>
void KAMONode::RemovePullLinks(Remove shouldRemove) {
  KAMOAttrLink* link = pullLinks_;
  pullLinks_ = nullptr;
  uint32_t removedAttrLinks = 0;
  while (link) {
    KAMOAttrLink* next = link->nextPull;
    if (shouldRemove(link)) {
      link->source->RemovePushLink(link);
      if (!link->IsNodeLink()) ++removedAttrLinks;
      delete link;
    } else {
      link->nextPull = pullLinks_;
      pullLinks_ = link;
    }
    link = next;
  }
  for (; removedAttrLinks; --removedAttrLinks) MarkDirty();
}

// Unlinks one link where it lies, the others keeping their order: a link
// near the head (the newest) goes at once.
void KAMONode::RemovePullLink(KAMOAttrLink* link) {
  for (KAMOAttrLink** at = &pullLinks_; *at; at = &(*at)->nextPull) {
    if (*at != link) continue;
    *at = link->nextPull;
    break;
  }
  link->nextPull = nullptr;
}

void KAMONode::RemovePushLink(KAMOAttrLink* link) {
  for (KAMOAttrLink** at = &pushLinks_; *at; at = &(*at)->nextPush) {
    if (*at != link) continue;
    *at = link->nextPush;
    break;
  }
  link->nextPush = nullptr;
}

// Lists the idle node before its dependent, then its idle sources before it,
// depth first.
void KAMONode::ActivateBefore(KAMONode* dependent) {
  KAMONodeMgr* manager = KAMONodeMgr::Get();
  if (!manager || StateIn(*manager) != STATE_IDLE) return;
  manager->InsertBefore(dependent, this);
  SetState(*manager, STATE_ACTIVE);
  if (!pullLinks_) return;
  std::vector<KAMOAttrLink*> pending{pullLinks_};
  while (!pending.empty()) {
    KAMOAttrLink*& link = pending.back();
    if (!link) {
      pending.pop_back();
      continue;
    }
    KAMONode* source = link->source;
    KAMONode* node = link->destination;
    link = link->nextPull;
    if (source->StateIn(*manager) != STATE_IDLE) continue;
    manager->InsertBefore(node, source);
    source->SetState(*manager, STATE_ACTIVE);
    if (source->pullLinks_) pending.push_back(source->pullLinks_);
  }
}

void KAMONode::OrderAfterSource(KAMONode* source) {
  KAMONodeMgr* manager = KAMONodeMgr::Get();
  if (!manager) return;
  uint32_t state = StateIn(*manager);
  if (state == STATE_IDLE) return;
  if (source->StateIn(*manager) == STATE_IDLE) {
    source->ActivateBefore(this);
    return;
  }
  if (state == STATE_UPDATING) return;
  if (!IsListedBefore(source)) return;
  manager->Remove(this);
  manager->InsertAfter(source, this);
}

// Walks forward from both nodes in turn: the first walk to meet the other
// node or the list's end answers. A chain built in order finds its neighbour
// at once, where a walk to the list's head would make building quadratic.
bool KAMONode::IsListedBefore(const KAMONode* other) const {
  const KAMONode* fromThis = next_;
  const KAMONode* fromOther = other->next_;
  if (other == this) return false;
  for (;;) {
    if (fromThis == other) return true;
    if (!fromThis) return false;
    if (fromOther == this) return false;
    if (!fromOther) return true;
    fromThis = fromThis->next_;
    fromOther = fromOther->next_;
  }
}

// clearAttrLink(attrId)
int KAMONode::_clearAttrLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UN")
  self->ClearAttrLink(KAMOAttrOp::WithoutFlags(state.GetU32(2, 0)));
  return 0;
}

// clearNodeLink(source)
int KAMONode::_clearNodeLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UU")
  if (KAMONode* source = state.GetObject<KAMONode>(2, false)) self->ClearNodeLink(source);
  return 0;
}

// forceUpdate(): recomputes the node now
int KAMONode::_forceUpdate(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "U")
  self->ForceUpdate();
  return 0;
}

// getAttr(attrId) -> the value when it is a number, else 0
int KAMONode::_getAttr(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UN")
  KAMOAttrOp op;
  self->HandleAttrOp(state.GetU32(2, 0), op, KAMOAttrOp::GET);
  if (op.GetFlags() == 0) {
    kamo_log(&state, KAMONode_AttributeNotFound);
    return 0;
  }
  state.PushFloat(op.GetValue<float>(0.0f));
  return 1;
}

// getAttrLink(attrId) -> source node, source attribute id (with its flags)
int KAMONode::_getAttrLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UN")
  KAMOAttrLink* link = self->FindAttrLink(state.GetU32(2, 0));
  if (!link || !link->source) return 0;
  link->source->PushUserdata(state);
  if (link->sourceAttr == kNullAttr) return 1;
  state.PushU32(link->sourceAttr);
  return 2;
}

namespace {
// The one-attribute driver of moveAttr and seekAttr, started and pushed.
void startAttrDriver(KAMOLuaState& state, KAMONode* node, uint32_t attrId, float delta) {
  auto* driver = new KAMOEaseDriver();
  driver->ReserveLinks(1);
  driver->SetLink(0, node, attrId, delta, state.GetU32(5, RKEase::SMOOTH));
  driver->StartAndPush(state, state.GetFloat(4, 0.0f));
}
}  // namespace

// moveAttr(attrId, delta = 0, length = 0, mode = SMOOTH) -> the ease driver
int KAMONode::_moveAttr(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UNNN")
  uint32_t attrId = state.GetU32(2, 0);
  if (attrId == kNullAttr || !self->CheckAttr(attrId)) {
    kamo_log(&state, KAMONode_AttributeNotFound);
    return 0;
  }
  startAttrDriver(state, self, attrId, state.GetFloat(3, 0.0f));
  return 1;
}

// scheduleUpdate(): marks the node dirty
int KAMONode::_scheduleUpdate(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "U")
  self->MarkDirty();
  return 0;
}

// seekAttr(attrId, target = 0, length = 0, mode = SMOOTH) -> the ease driver, moving by
// target - the value now
int KAMONode::_seekAttr(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UNNN")
  uint32_t attrId = state.GetU32(2, 0);
  if (attrId == kNullAttr || !self->CheckAttr(attrId)) {
    kamo_log(&state, KAMONode_AttributeNotFound);
    return 0;
  }
  float current = self->GetAttrValue(attrId, 0.0f);
  startAttrDriver(state, self, attrId, state.GetFloat(3, 0.0f) - current);
  return 1;
}

// setAttr(attrId, value): breaks the attribute's link, then sets it
int KAMONode::_setAttr(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UNN")
  self->SetAttr(state.GetU32(2, 0), state.GetFloat(3, 0.0f), &state);
  return 0;
}

// setAttrLink(attrId, source, sourceAttrId = attrId)
int KAMONode::_setAttrLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UNU")
  uint32_t attrId = state.GetU32(2, 0);
  KAMONode* source = state.GetObject<KAMONode>(3, true);
  if (!source) return 0;
  uint32_t sourceAttr = state.GetU32(4, attrId);
  if (!source->CheckAttr(sourceAttr)) {
    kamo_log(&state, KAMONode_AttributeNotFound);
    return 0;
  }
  self->SetAttrLink(attrId, source, sourceAttr);
  return 0;
}

// setNodeLink(source): updates this node after the source, without a value
int KAMONode::_setNodeLink(lua_State* L) {
  KAMO_LUA_SETUP(KAMONode, "UU")
  if (KAMONode* source = state.GetObject<KAMONode>(2, false)) self->SetNodeLink(source);
  return 0;
}
