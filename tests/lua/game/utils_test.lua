-- The game's helpers as a table of cases, the class root and the debug-only
-- assertion.
local clock = dofile("support/simclock.lua")
dofile("support/game.lua")
clock.frame(0)

local function pack(...) return { n = select("#", ...), ... } end
local function show(values)
  local parts = {}
  for i = 1, values.n do
    local v = values[i]
    if type(v) == "table" then
      local inner = {}
      for _, range in ipairs(v) do inner[#inner + 1] = range.start .. "+" .. range.lenght end
      parts[i] = "{" .. table.concat(inner, ";") .. "}"
    elseif type(v) == "number" then
      parts[i] = string.format("%.6g", v)
    else
      parts[i] = tostring(v)
    end
  end
  return table.concat(parts, ",")
end
local function collect(iterator)
  local parts = {}
  for i, v in iterator do parts[#parts + 1] = i .. "=" .. tostring(v) end
  return table.concat(parts, " ")
end

local cases = {
  { "two bold spans", function() return getHighlightCfg("a <b>bc<b> d <b>e<b>") end, "a bc d e,{3+2;8+1}" },
  { "no marker", function() return getHighlightCfg("plain") end, "plain,{}" },
  { "an unclosed span runs to the end", function() return getHighlightCfg("x<b>yz") end, "xyz,{2+2}" },
  { "roundNP to two places", function() return roundNP(2.345, 2) end, "2.35" },
  { "roundNP of -0.5", function() return roundNP(-0.5) end, "0" },
  { "math.round alias", function() return math.round(7.5) end, "8" },
  { "r_ipairs", function() return collect(r_ipairs({ "a", "b", "c" })) end, "3=c 2=b 1=a" },
  { "r_ipairs of nothing", function() return collect(r_ipairs({})) end, "" },
  { "isNumber of NaN", function() return isNumber(0 / 0), isNumber(1), isNumber("x") end, "false,true,true" },
  { "isArray", function() return isArray({ 1, 2 }), isArray({ 1, nil, 3 }), isArray({ a = 1 }), isArray({}) end,
    "true,false,false,true" },
  { "crossing lines", function() return findIntersect(0, 0, 2, 2, 0, 2, 2, 0) end, "1,1" },
  { "parallel lines", function() return findIntersect(0, 0, 1, 0, 0, 1, 1, 1) end, "false,The lines are parallel." },
  { "crossing beyond a segment", function() return findIntersect(0, 0, 1, 1, 0, 4, 4, 0, true, true) end,
    "false,The lines don't intersect." },
  { "the same lines unlimited", function() return findIntersect(0, 0, 1, 1, 0, 4, 4, 0) end, "2,2" },
  { "checkIntersect", function()
    return checkIntersect({ x = 0, y = 0 }, { x = 2, y = 2 }, { x = 0, y = 2 }, { x = 2, y = 0 }),
        checkIntersect({ x = 0, y = 0 }, { x = 1, y = 1 }, { x = 3, y = 0 }, { x = 4, y = -1 })
  end, "true,false" },
  { "saturate to grey", function() return saturate({ 0.9, 0.3, 0, 0.5 }, 0) end, "0.4,0.4,0.4,0.5" },
  { "angle and distance", function() return angle(0, 0, 0, 1), distance(0, 0, 3, 4) end, "90,5" },
  { "math.dist in 3D", function() return math.dist(0, 0, 0, 1, 2, 2) end, "3" },
  { "math.multiple", function() return math.multiple(26), math.multiple(7, 4) end, "30,8" },
  { "math.clamp", function() return math.clamp(0, -3, 1), math.clamp(0, 0.5, 1), math.clamp(0, 9, 1) end, "0,0.5,1" },
  { "math.normalize", function() return unpack(math.normalize({ 1, 3 })) end, "0.25,0.75" },
  { "math.sign", function() return math.sign(-2), math.sign(0), math.sign(5) end, "-1,0,1" },
  { "lerp and cerp", function() return lerp(2, 4, 0.25), cerp(0, 10, 0.5) end, "2.5,5" },
  { "frames of 1/60 s", function() return convertSecondsToFrames(2), convertMsToFrames(500), convertSecondsToFrames(0) end,
    "120,30,60" },
  { "KAMO type text", function() return checkKAMOBasedType("0x1234 KAMOProp2D", "KAMOProp2D"),
    checkKAMOBasedType("KAMOProp2D", "KAMOProp2D") end, "true,false" },
  { "rotatePoint", function()
    local p = rotatePoint({ x = 2, y = 1 }, { x = 1, y = 1 }, 90)
    return p.x, p.y
  end, "1,2" },
}
for _, case in ipairs(cases) do
  test(case[1], function() check_eq(show(pack(case[2]())), case[3], case[1]) end)
end

test("tableDeepCopy: deep, no __index or metatable; shared parts stay shared and cycles end", function()
  local shared = { 1 }
  local original = setmetatable({ a = { b = { c = 1 } }, s1 = shared, s2 = shared, __index = "x" }, { __index = {} })
  original.self = original
  local copy = tableDeepCopy(original)
  check(copy ~= original and copy.a.b ~= original.a.b)
  check_eq(copy.a.b.c, 1)
  check_eq(copy.__index, nil)
  check_eq(getmetatable(copy), nil)
  check_eq(copy.s1, copy.s2)
  check_eq(copy.self, copy)
  check_eq(tableDeepCopy(5), 5)
end)

test("cleanTable empties a table; addElementsFromArrayToArray appends", function()
  local t = { 1, x = 2 }
  cleanTable(t, true)
  check_eq(next(t), nil)
  check_eq(#addElementsFromArrayToArray({ 3, 4 }, { 1, 2 }), 4)
end)

test("forEach and forEachInPairs call a method of each element with the extra arguments", function()
  local total = 0
  local adder = { add = function(_, n) total = total + n end }
  forEach({ adder, adder }, "add", 5)
  forEachInPairs({ a = adder }, "add", 1)
  check_eq(total, 11)
end)

test("the assertion acts only with the debug switch on", function()
  check_eq(assert(false, "inert"), false)
  KVFAssets.debug = true
  check_error(function() assert(false, "now it stops") end, "now it stops")
  KVFAssets.debug = false
end)

test("value tables and ease names", function()
  check_eq(show(pack(KVFPoint:new(3):get())), "3,0")
  check_eq(show(pack(KVFRect:new(1, 2, 3, 4):get())), "1,2,3,4")
  check_eq(AnimEaseTypes.SOFT_EASE_IN, KAMOEaseType.SOFT_EASE_IN)
  check_eq(AnimEaseTypes.LINEAR, KAMOEaseType.LINEAR)
end)

test("the class root: init needs an id; nil makes visible and active true", function()
  local object = KVFObject:new()
  check_eq(object:getType(), "KVFObject")
  check_error(function() object:init() end, "KVF ERROR: Nie podałem 'id' obiektu.")
  object:init("box")
  check_eq(object:getID(), "box")
  object:setVisible(false)
  check_eq(object:getVisible(), false)
  object:setVisible()
  check_eq(object:getVisible(), true)
  check(KVFObject:new().getID ~= object.getID, "each instance carries its own operations")
end)

test("performWithDelayTmp: one call after the delay, with the extra arguments", function()
  local calls = {}
  local owner = {}
  performWithDelayTmp(owner, 4 * clock.STEP, function(self, a, b) calls[#calls + 1] = { self, a, b } end, "x", nil)
  clock.frame(3)
  check_eq(#calls, 0)
  clock.frame(3)
  check_eq(#calls, 1)
  check_eq(calls[1][1], owner)
  check_eq(calls[1][2], "x")
  clock.frame(10)
  check_eq(#calls, 1, "once only")
end)

-- The game's own callbacks from the engine (a delay, a piece's delay, an
-- action's finish) that raise are reported with their traceback and the
-- game goes on: what comes after still runs.
test("a raising timer or finish callback is logged as KVF ERROR and the next ones still run", function()
  local texture = KAMOImageTexture.new()
  texture:init(2, 2)
  local piece = {}
  KVFLayout.addPieceOperations(piece)
  local sprite = KVFSprite.new()
  sprite:init("s", texture, 0, 0)
  local function broken() error("the callback broke") end
  local cases = {
    { "a delay", function() performWithDelayTmp(piece, clock.STEP, broken) end },
    { "a piece's delay", function() piece:performWithDelay(clock.STEP, broken) end },
    { "a piece's side delay", function() piece:after(clock.STEP, broken) end },
    { "an action's finish", function() sprite:doAction({ alpha = 1 }, clock.STEP, 0, "LINEAR", true, broken) end },
  }
  for _, case in ipairs(cases) do
    local lines, ran = {}, false
    local realPrint = print
    print = function(text) lines[#lines + 1] = text end
    local ok, err = pcall(function()
      case[2]()
      performWithDelayTmp(piece, 3 * clock.STEP, function() ran = true end)
      for _ = 1, 6 do clock.frame(1) end
    end)
    print = realPrint
    check(ok, case[1] .. ": " .. tostring(err))
    check_eq(#lines, 1, case[1] .. ": reported once")
    check(string.find(lines[1] or "", "^KVF ERROR: .*utils_test.lua:%d+: the callback broke\nstack traceback:") ~= nil,
      case[1] .. ": " .. tostring(lines[1]))
    check(ran, case[1] .. ": the next delay still runs")
  end
  check(piece.timer == nil, "the piece may ask for its next delay")
end)

-- The game's own timers and the player's input run through the same
-- reporter: a raise is reported once with its traceback, and the next tick
-- or event still arrives. Each case arms its source with the handler
-- (returning how to disarm it) and makes the i-th call, unless the source
-- calls by itself.
do
  local KEYBOARD, POINTER, BUTTON = 0, 1, 2
  local function noop() end
  local function onDirector(method)
    return function(handler)
      local real = KVFDirector[method]
      KVFDirector[method] = function(_, ...) handler(...) end
      return function() KVFDirector[method] = real end
    end
  end
  local cases = {
    { "a timer once", function() return noop end,
      function(_, handler) kvfTimer(clock.STEP, false, handler):start() end },
    { "a repeating timer", function(handler)
      local timer = kvfTimer(2 * clock.STEP, true, handler)
      timer:start()
      return function() timer:stop() end
    end },
    { "the skip timer's tick", function(handler)
      local skip, realUpdate = KVFSkipTimer:new(), KVFSkipTimer.onUpdate
      skip.gfx = { setLoc = noop }
      skip.mask = { setLoc = noop, setScl = noop }
      skip.onUpdate = function() handler() end
      skip:add({ insertChild = noop, removeChild = noop },
        { disable = noop, enable = noop, getLoc = function() return 0, 0 end }, true)
      return function()
        skip:remove()
        skip.onUpdate, skip.gfx, skip.mask = realUpdate, nil, nil
      end
    end },
    { "the pointer", onDirector("onPointerEvent"), function(i) KAMOTestSim.enqueuePointer(0, POINTER, i, i) end },
    { "the left button", onDirector("onMouseLeftEvent"), function(i) KAMOTestSim.enqueueButton(0, BUTTON, i == 1) end },
    { "a key", onDirector("onKeyboardEvent"), function(i) KAMOTestSim.enqueueKey(0, KEYBOARD, 97, i == 1) end },
  }
  KVFEnvironment:installInput()
  for _, case in ipairs(cases) do
    local name, arm, fire = case[1], case[2], case[3] or noop
    test("a raising call of " .. name .. " is logged as KVF ERROR once and the next call still comes", function()
      local calls, lines = 0, {}
      local function handler()
        calls = calls + 1
        if calls == 1 then error("the handler broke") end
      end
      local realPrint = print
      print = function(text) lines[#lines + 1] = text end
      local ok, err = pcall(function()
        local disarm = arm(handler)
        for i = 1, 2 do
          local before = calls
          fire(i, handler)
          for _ = 1, 4 do
            if calls > before then break end
            clock.frame(1)
          end
        end
        disarm()
      end)
      print = realPrint
      check(ok, name .. ": " .. tostring(err))
      check_eq(calls, 2, name .. ": the next call still comes")
      check_eq(#lines, 1, name .. ": reported once")
      check(string.find(lines[1] or "", "^KVF ERROR: .*utils_test.lua:%d+: the handler broke\nstack traceback:") ~= nil,
        name .. ": " .. tostring(lines[1]))
    end)
  end
  for _, device in ipairs({ "pointer", "mouseLeft", "keyboard" }) do KAMOInputMgr.device[device]:setCallback(nil) end
end

test("lockClick and unlockClick set the director's pointer lock", function()
  lockClick()
  check_eq(KVFDirector.pointerLock, true)
  unlockClick()
  check_eq(KVFDirector.pointerLock, false)
end)

test("a hold keeps the pointer locked until its owner lets go or the scene is left", function()
  local board, panel = {}, {}
  local function locked(what, expected) check_eq(KVFDirector.pointerLock, expected, what) end
  KVFDirector:holdPointer(board)
  unlockClick()
  locked("the plain lock freed under a hold", true)
  KVFDirector:holdPointer(panel)
  KVFDirector:releasePointer(panel)
  locked("another owner let go", true)
  lockClick()
  KVFDirector:releasePointer(board)
  locked("the owner let go under the plain lock", true)
  unlockClick()
  locked("both gone", false)
  KVFDirector:holdPointer(board)
  KVFDirector:holdPointer(panel)
  KVFDirector:releasePointerHolds()
  locked("the scene left", false)
end)

-- A callback of a piece that comes after the piece has gone (its close
-- starting from a finished animation) would hold the pointer for good.
test("a destroyed piece holds nothing", function()
  local piece = { isDestroyed = true }
  KVFLayout.addPieceOperations(piece)
  piece:holdPointer()
  check_eq(KVFDirector.pointerLock, false)
end)

-- On the way out the game ends its scenes and assets in one step; delays
-- and finishes still due in that step are dropped, not run against them.
-- Last in the file: no callback runs after it.
test("once the game has ended, delays and finishes still due are dropped", function()
  local texture = KAMOImageTexture.new()
  texture:init(2, 2)
  local sprite = KVFSprite.new()
  sprite:init("s", texture, 0, 0)
  local piece = {}
  KVFLayout.addPieceOperations(piece)
  local ran = {}
  performWithDelayTmp(piece, clock.STEP, function() ran[#ran + 1] = "delay" end)
  piece:performWithDelay(clock.STEP, function() ran[#ran + 1] = "piece's delay" end)
  sprite:doAction({ alpha = 1 }, clock.STEP, 0, "LINEAR", true, function() ran[#ran + 1] = "finish" end)
  kvfStopCallbacks()
  for _ = 1, 4 do clock.frame(1) end
  check_eq(#ran, 0, "ran: " .. table.concat(ran, ", "))
end)
