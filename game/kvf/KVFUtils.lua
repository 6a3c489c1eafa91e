-- Global helpers every game module uses: the debug-only assertion, pointer
-- locking, one-shot delays, bold markup, rounding, tables, colours, angles and
-- segment intersections, and the small point and rect value tables.

-- The game runs interpreted, because that is faster here: its code is short
-- functions calling into the engine and closures made as it goes, so LuaJIT's
-- trace compiler makes thousands of short traces (over 5,000, and some 1,800
-- attempts given up, in the first location of a playthrough) whose compiling
-- costs more than they save. The whole playthrough takes 30 to 40 per cent
-- longer with it on; the engine's frame benchmark shows no difference.
jit.off()

unpack = unpack or table.unpack
loadstring = loadstring or load

-- The game's argument checks are written as assertions; they act only with
-- the debug switch on, so a release build never stops on a developer check.
baseAssert = assert

-- The debug switch is the catalogue's, made after this file: while the
-- modules before it load, the game acts as a release build.
local function debugging() return KVFAssets ~= nil and KVFAssets.debug end

function kvfAssert(condition, message, ...)
  if debugging() then
    return baseAssert(condition, message, ...)
  end
  return condition, message, ...
end

assert = kvfAssert

function trace(...)
  if debugging() then print(...) end
end

function traceTab(t)
  for k, v in pairs(t or {}) do print(k, v) end
end

function printIDs(list)
  for i, obj in ipairs(list or {}) do
    print(i, type(obj) == "table" and obj.id or obj)
  end
end

function KVFPrintGlobals()
  local names = {}
  for name in pairs(_G) do names[#names + 1] = tostring(name) end
  table.sort(names)
  for _, name in ipairs(names) do print(name) end
end

-- While locked, the director ignores pointer and button input.
function lockClick() KVFDirector:enablePointerLock(true) end
function unlockClick() KVFDirector:enablePointerLock(false) end

-- The handler of a script error the game lives on after (xpcall): the
-- error and the traceback from where it was raised, as "KVF ERROR".
function kvfReportError(err)
  print(debug.traceback("KVF ERROR: " .. tostring(err), 2))
end

-- Set once the game has ended its scenes, sounds and assets on its way out:
-- a callback still due in the last step would find none of them.
local callbacksStopped = false
function kvfStopCallbacks() callbacksStopped = true end

-- How deep the engine's callbacks into the game are nested now, and what
-- waits for the outermost to return (kvfAfterCallback).
local callbackDepth = 0
local afterCallback = {}
-- Calls that queue further calls run on, up to this many at one return; the
-- rest wait for the next, so a pair of calls queueing each other never
-- stops the game.
local AFTER_CALLBACK_RUNS = 1000

local function runAfterCallback()
  for _ = 1, AFTER_CALLBACK_RUNS do
    local queued = table.remove(afterCallback, 1)
    if not queued then return end
    if callbacksStopped then
      afterCallback = {}
      return
    end
    callbackDepth = 1
    xpcall(queued, kvfReportError)
    callbackDepth = 0
  end
  if afterCallback[1] then
    print("KVF ERROR: calls queued after a callback keep queueing more; " .. #afterCallback .. " wait for the next one")
  end
end

-- Calls callback(...) counted as one of the engine's callbacks into the
-- game: an error is reported and the game goes on; once the outermost has
-- returned, what waits for it runs. Returns whether the callback finished.
function kvfGuardedCall(callback, ...)
  callbackDepth = callbackDepth + 1
  local finished = xpcall(callback, kvfReportError, ...)
  callbackDepth = callbackDepth - 1
  if callbackDepth == 0 then runAfterCallback() end
  return finished
end

-- Calls callback(...) as the engine's callbacks into the game are called
-- (timers, finished actions, listeners), through kvfGuardedCall; once the
-- game has ended, callbacks are dropped.
function kvfCall(callback, ...)
  if callbacksStopped then return false end
  return kvfGuardedCall(callback, ...)
end

-- Queues call() to run once the engine's callback into the game now running
-- has returned, in the same step, so it never runs inside the code that
-- queued it. Returns false, queueing nothing, when no callback runs.
function kvfAfterCallback(call)
  if callbackDepth == 0 then return false end
  afterCallback[#afterCallback + 1] = call
  return true
end

-- The game's every timer: span seconds, repeating when loop; each end calls
-- callback through kvfCall, so an error is reported and the next end still
-- comes. Returned unstarted.
function kvfTimer(span, loop, callback)
  local timer = KAMOTimer.new()
  timer:setSpan(span)
  if loop then timer:setMode(KAMOTimer.LOOP) end
  timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, function(...) kvfCall(callback, ...) end)
  return timer
end

-- Calls callback(owner, ...) once, delay seconds from now; returns the timer.
function performWithDelayTmp(owner, delay, callback, ...)
  local args = { n = select("#", ...), ... }
  local timer
  timer = kvfTimer(delay, false, function()
    timer:stop()
    timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
    callback(owner, unpack(args, 1, args.n))
  end)
  timer:start()
  return timer
end

-- "<b>" both opens and closes a highlighted span. Returns the text without
-- the markers and one {start, lenght} per span, positions in the stripped
-- text; an unclosed span runs to the end of the text.
local MARKER = "<b>"

function getHighlightCfg(text)
  local parts, ranges = {}, {}
  local position, strippedLength, open = 1, 0, nil
  while true do
    local at = string.find(text, MARKER, position, true)
    local piece = string.sub(text, position, at and at - 1 or -1)
    parts[#parts + 1] = piece
    strippedLength = strippedLength + #piece
    if not at then break end
    if open then
      open.lenght = strippedLength - open.start + 1
      open = nil
    else
      open = { start = strippedLength + 1, lenght = 0 }
      ranges[#ranges + 1] = open
    end
    position = at + #MARKER
  end
  if open then open.lenght = strippedLength - open.start + 1 end
  return table.concat(parts), ranges
end

function roundNP(number, places)
  local scale = 10 ^ (places or 0)
  return math.floor(number * scale + 0.5) / scale
end
round = roundNP
math.roundNP = roundNP
math.round = roundNP

function isNumber(x)
  return x == x
end

function isArray(t)
  if type(t) ~= "table" then return false end
  local count = 0
  for _ in pairs(t) do count = count + 1 end
  for i = 1, count do
    if t[i] == nil then return false end
  end
  return true
end

-- Copies tables recursively (never "__index", never metatables). A table met
-- twice is copied once, so shared parts stay shared and cycles end.
local function deepCopy(t, copies)
  if type(t) ~= "table" then return t end
  if copies[t] then return copies[t] end
  local copy = {}
  copies[t] = copy
  for k, v in pairs(t) do
    if k ~= "__index" then copy[deepCopy(k, copies)] = deepCopy(v, copies) end
  end
  return copy
end

function tableDeepCopy(t)
  return deepCopy(t, {})
end

function cleanTable(t, flag)
  if type(t) ~= "table" then return end
  for k in pairs(t) do t[k] = nil end
end

-- From the last element to the first: index, value.
function r_ipairs(array)
  local i = #array + 1
  return function()
    i = i - 1
    if i >= 1 then return i, array[i] end
  end
end

function forEach(t, methodName, ...)
  for _, obj in ipairs(t) do obj[methodName](obj, ...) end
end

function forEachInPairs(t, methodName, ...)
  for _, obj in pairs(t) do obj[methodName](obj, ...) end
end

-- The keys of t in sorted order, to walk a table the same way every run.
function sortedKeys(t)
  local keys = {}
  for key in pairs(t) do keys[#keys + 1] = key end
  table.sort(keys)
  return keys
end

function addElementsFromArrayToArray(src, dest)
  for _, v in ipairs(src) do dest[#dest + 1] = v end
  return dest
end

-- Moves each channel towards the grey of the colour: s 1 keeps it, 0 greys it.
function saturate(color, s)
  local r, g, b, a = color[1], color[2], color[3], color[4]
  local gray = (r + g + b) / 3
  return r * s + gray * (1 - s), g * s + gray * (1 - s), b * s + gray * (1 - s), a
end

function angle(x1, y1, x2, y2)
  return math.deg(math.atan2(y2 - y1, x2 - x1))
end

function distance(x1, y1, x2, y2)
  local dx, dy = x2 - x1, y2 - y1
  return math.sqrt(dx * dx + dy * dy)
end

function math.dist(x1, y1, z1, x2, y2, z2)
  local dx, dy, dz = x2 - x1, y2 - y1, z2 - z1
  return math.sqrt(dx * dx + dy * dy + dz * dz)
end

-- Radians measured from the y axis.
function math.getAngle(x1, y1, x2, y2)
  return math.atan2(x2 - x1, y2 - y1)
end

function math.averageAngles(...)
  local sumSin, sumCos = 0, 0
  for _, a in ipairs({ ... }) do
    sumSin = sumSin + math.sin(a)
    sumCos = sumCos + math.cos(a)
  end
  return math.atan2(sumSin, sumCos)
end

function math.multiple(n, size)
  size = size or 10
  return math.floor(n / size + 0.5) * size
end

function math.clamp(low, n, high)
  return math.min(math.max(n, low), high)
end

-- Scales the elements in place so they sum to 1; an all-zero array stays.
function math.normalize(array)
  local sum = 0
  for _, v in ipairs(array) do sum = sum + v end
  if sum ~= 0 then
    for i, v in ipairs(array) do array[i] = v / sum end
  end
  return array
end

function math.rsign()
  return math.random(2) == 2 and 1 or -1
end

function math.sign(n)
  if n > 0 then return 1 elseif n < 0 then return -1 end
  return 0
end

local function orientation(a, b, c)
  return math.sign((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))
end

-- Whether segments p1p2 and q1q2 (points {x, y}) cross.
function checkIntersect(p1, p2, q1, q2)
  return orientation(p1, p2, q1) ~= orientation(p1, p2, q2) and orientation(q1, q2, p1) ~= orientation(q1, q2, p2)
end

-- The crossing of lines (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4); seg1 and seg2
-- limit it to the segments. Returns x, y, or false and why.
function findIntersect(x1, y1, x2, y2, x3, y3, x4, y4, seg1, seg2)
  local denom = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
  if denom == 0 then return false, "The lines are parallel." end
  local t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / denom
  local u = -((x1 - x2) * (y1 - y3) - (y1 - y2) * (x1 - x3)) / denom
  if (seg1 and (t < 0 or t > 1)) or (seg2 and (u < 0 or u > 1)) then
    return false, "The lines don't intersect."
  end
  return x1 + t * (x2 - x1), y1 + t * (y2 - y1)
end

function lerp(a, b, t)
  return a + (b - a) * t
end

function cerp(a, b, t)
  local f = (1 - math.cos(t * math.pi)) / 2
  return a * (1 - f) + b * f
end

function toRadians(deg)
  return deg * math.pi / 180
end

-- Turns point about origin by deg degrees, in place; returns the point.
function rotatePoint(point, origin, deg)
  local r = toRadians(deg)
  local c, s = math.cos(r), math.sin(r)
  local dx, dy = point.x - origin.x, point.y - origin.y
  point.x = origin.x + dx * c - dy * s
  point.y = origin.y + dx * s + dy * c
  return point
end

-- Frames of 1/60 s; a non-positive time counts as 1.
function convertMsToFrames(ms)
  if not ms or ms <= 0 then ms = 1 end
  return ms * 60 / 1000
end

function convertSecondsToFrames(s)
  if not s or s <= 0 then s = 1 end
  return s * 60
end

function checkKAMOBasedType(text, typeName)
  local blank = string.find(tostring(text), " ", 1, true)
  return blank ~= nil and string.sub(tostring(text), blank + 1) == typeName
end

KVFPoint = {}
KVFPoint.__index = KVFPoint

function KVFPoint:new(x, y)
  local p = setmetatable({ x = x or 0, y = y or 0 }, self)
  return p
end

function KVFPoint:get()
  return self.x, self.y
end

KVFRect = {}
KVFRect.__index = KVFRect

function KVFRect:new(x, y, w, h)
  return setmetatable({ x = x or 0, y = y or 0, w = w or 0, h = h or 0 }, self)
end

function KVFRect:get()
  return self.x, self.y, self.w, self.h
end

-- The game names its easings; the engine knows them by constant.
AnimEaseTypes = {}
for _, name in ipairs({ "EASE_IN", "EASE_OUT", "FLAT", "LINEAR", "SHARP_EASE_IN", "SHARP_EASE_OUT", "SHARP_SMOOTH",
  "SMOOTH", "SOFT_EASE_IN", "SOFT_EASE_OUT", "SOFT_SMOOTH" }) do
  AnimEaseTypes[name] = KAMOEaseType[name]
end
