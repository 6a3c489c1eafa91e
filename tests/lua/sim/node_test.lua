-- The node graph: dependency order, pulled values, links and their flags,
-- and the mark that a pass loses.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
local N = KAMOTestNode
local VALUE, DOUBLED, COUNT = N.ATTR_VALUE, N.ATTR_DOUBLED, N.ATTR_COUNT
local READ, WRITE = 0x40000000, 0x80000000
frame(0)

local order = {}
local function node(name)
  local n = N.new()
  n:setListener(N.EVENT_UPDATE, function(self)
    check(self == n)
    order[#order + 1] = name
  end)
  return n
end
-- Nodes a to e, which the cases up to the unknown attributes build on in
-- turn.
local a, b, c, d, e

local function pass()
  order = {}
  frame(1)
  return list(order)
end

test("attribute ids: the class bits in 16-29, the index below, no flags", function()
  check_eq(VALUE % 65536, 0)
  check_eq(DOUBLED - VALUE, 1)
  check(VALUE >= 65536 and VALUE < READ)
end)

test("a dependent is recomputed after its source, with the source's new value", function()
  a, b = node("a"), node("b")
  b:setAttrLink(VALUE, a, VALUE)
  pass()
  a:setAttr(VALUE, 5)
  check_eq(pass(), "a,b")
  check_eq(b:getAttr(VALUE), 5)
  check_eq(b:getAttr(DOUBLED), 10, "recomputed after the pull")
  check_eq(pass(), "", "nothing dirty, nothing recomputed")
end)

test("marked twice, recomputed once; the dependent is scheduled with it", function()
  local count = b:getAttr(COUNT)
  check_eq(count, 0, "an integer attribute reads as 0")
  b:scheduleUpdate()
  b:scheduleUpdate()
  a:scheduleUpdate()
  check_eq(pass(), "a,b")
end)

test("a link made between two listed nodes moves the dependent behind its source", function()
  c, d = node("c"), node("d")
  c:scheduleUpdate()
  d:scheduleUpdate()
  d:setAttr(VALUE, 7)
  c:setAttrLink(VALUE, d, VALUE)
  check_eq(pass(), "d,c")
  check_eq(c:getAttr(VALUE), 7)
end)

test("linking again replaces the source; getAttrLink gives it with its flags", function()
  c:setAttrLink(VALUE, a, VALUE)
  local source, id = c:getAttrLink(VALUE)
  check(source == a)
  check_eq(id, VALUE + READ + WRITE)
  c:setAttrLink(VALUE, d, DOUBLED)
  source, id = c:getAttrLink(VALUE)
  check(source == d and id == DOUBLED + READ, "a read-only source attribute")
  check_eq(pass(), "c", "its idle source is listed ahead of it, not recomputed")
  check_eq(c:getAttr(VALUE), 14, "pulled from d's doubled value")
  d:setAttr(VALUE, 1)
  check_eq(pass(), "d,c")
  check_eq(c:getAttr(VALUE), 2)
end)

test("setAttr on a linked attribute breaks the link, then sets the value", function()
  c:setAttr(VALUE, 3)
  check_eq(select("#", c:getAttrLink(VALUE)), 0)
  d:setAttr(VALUE, 4)
  pass()
  check_eq(c:getAttr(VALUE), 3)
end)

test("a link into a read-only attribute carries nothing", function()
  e = node("e")
  e:setAttrLink(DOUBLED, a, VALUE)
  pass()
  check_eq(e:getAttr(DOUBLED), 0, "the inactive link left it to e's own recompute")
end)

-- clearAttrLink schedules the node; node links order without values.
test("clearAttrLink schedules the node; node links order without values", function()
  e:clearAttrLink(DOUBLED)
  check_eq(pass(), "e")
  local f, g = node("f"), node("g")
  g:setNodeLink(f)
  g:setNodeLink(f)
  f:scheduleUpdate()
  check_eq(pass(), "f,g", "a node link passes dirtiness on")
  g:clearNodeLink(f)
  f:scheduleUpdate()
  check_eq(pass(), "f")
end)

test("unknown attributes log \"No such attribute\" and give no results", function()
  local said = logged(function()
    check_eq(select("#", a:getAttr(12345)), 0)
    check_eq(select("#", a:setAttr(12345, 1)), 0)
    b:setAttrLink(VALUE, a, 12345)
  end)
  check_eq(select(2, said:gsub("No such attribute", "")), 3, said)
  check(b:getAttrLink(VALUE) == a, "a link to an attribute the source lacks is refused")
end)

-- A mark made after the walk passed the node is lost: the second walk leaves
-- the node idle, and nothing recomputes it later.
test("a mark made after the walk passed the node is lost", function()
  local early, late = node("early"), node("late")
  early:scheduleUpdate()
  late:scheduleUpdate()
  late:setListener(N.EVENT_UPDATE, function()
    order[#order + 1] = "late"
    early:scheduleUpdate()
  end)
  check_eq(pass(), "early,late")
  check_eq(pass(), "", "the mark on early was lost")
  late:setListener(N.EVENT_UPDATE, nil)
end)

-- A source marked again after its turn is brought up to date on demand by
-- its dependent's pull; its listener may even remove the link being pulled.
test("a source marked again after its turn is brought up to date by its dependent's pull", function()
  local src, mid, dst = node("src"), node("mid"), node("dst")
  src:scheduleUpdate()
  mid:scheduleUpdate()
  dst:setAttrLink(VALUE, src, VALUE)
  mid:setListener(N.EVENT_UPDATE, function()
    order[#order + 1] = "mid"
    src:setAttr(VALUE, 9)
  end)
  check_eq(pass(), "src,mid,src,dst")
  check_eq(dst:getAttr(VALUE), 9, "pulled the value set during the pass")
  src:scheduleUpdate()
  mid:scheduleUpdate()
  dst:scheduleUpdate()
  src:setListener(N.EVENT_UPDATE, function()
    order[#order + 1] = "src"
    dst:clearAttrLink(VALUE)
  end)
  mid:setListener(N.EVENT_UPDATE, function()
    order[#order + 1] = "mid"
    src:scheduleUpdate()
  end)
  pass()
  check_eq(select("#", dst:getAttrLink(VALUE)), 0, "the link went away during the pull, safely")
end)

test("cycles end: a node being recomputed is not entered again", function()
  local x, y = node("x"), node("y")
  x:setAttrLink(VALUE, y, VALUE)
  y:setAttrLink(VALUE, x, VALUE)
  y:setAttr(VALUE, 2)
  pass()
  check_eq(x:getAttr(VALUE), 2)
end)

-- Nodes are updated without a call into scripts until they get a listener.
test("a listener given after updates without one hears the next update", function()
  local quiet = N.new()
  quiet:scheduleUpdate()
  pass()
  local heard = 0
  quiet:setListener(N.EVENT_UPDATE, function() heard = heard + 1 end)
  quiet:scheduleUpdate()
  pass()
  check_eq(heard, 1)
  quiet:setListener(N.EVENT_UPDATE, nil)
  quiet:scheduleUpdate()
  pass()
  check_eq(heard, 1, "removed, it hears nothing")
end)

test("forceUpdate recomputes at once", function()
  local h = node("h")
  order = {}
  h:forceUpdate()
  check_eq(list(order), "h")
end)

test("a destroyed source leaves its dependents at their last pulled values", function()
  local kept = node("kept")
  do
    local gone = node("gone")
    gone:setAttr(VALUE, 6)
    kept:setAttrLink(VALUE, gone, VALUE)
    pass()
  end
  check_eq(kept:getAttr(VALUE), 6)
  KAMOSim.forceGC()
  pass()
  check_eq(select("#", kept:getAttrLink(VALUE)), 0, "the link went with its source")
  check_eq(kept:getAttr(VALUE), 6)
  kept:scheduleUpdate()
  pass()
  check_eq(kept:getAttr(VALUE), 6)
end)
