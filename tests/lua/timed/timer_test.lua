-- Timers: each play mode's events and end, keyframes from a curve, spans,
-- and steps far longer than the span.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

local T = KAMOTimer

local function curve(times)
  local c = KAMOAnimCurve.new()
  c:reserveKeys(#times)
  for i, t in ipairs(times) do c:setKey(i, t, i * 10) end
  return c
end

-- A timer whose events are written to log as short words.
local function watched(mode, times)
  local log = {}
  local timer = T.new()
  timer:setMode(mode)
  if times then timer:setCurve(curve(times)) end
  timer:setListener(T.EVENT_TIMER_KEYFRAME, function(_, key, _, t) log[#log + 1] = string.format("key%d@%g", key, t) end)
  timer:setListener(T.EVENT_TIMER_LOOP, function() log[#log + 1] = "loop" end)
  timer:setListener(T.EVENT_TIMER_BEGIN_SPAN, function(_, n) log[#log + 1] = "begin" .. n end)
  timer:setListener(T.EVENT_TIMER_END_SPAN, function(_, n) log[#log + 1] = "end" .. n end)
  timer:setListener(KAMOAction.EVENT_STOP, function() log[#log + 1] = "stop" end)
  timer.log = log
  function timer.take()
    local text = list(log)
    for k in pairs(log) do log[k] = nil end
    return text
  end
  return timer
end

-- Started and past its zero-length first update, at time t, then moved by
-- one step of the given length.
local function stepFrom(timer, t, length)
  timer:start()
  frame(1)
  timer:setTime(t)
  timer.take()
  timer:setSpeed(length / clock.STEP)
  frame(1)
  return timer.take()
end

test("the timer's constants, shared with anims", function()
  check_eq(T.ATTR_TIME, KAMOAnim.ATTR_TIME, "anims share the timer's class table")
  check_eq(T.EVENT_STOP, 1)
  check_eq(T.EVENT_UPDATE, 0)
end)

-- NORMAL: the first update changes nothing; the step reaching the end sets
-- the time to the end, fires the key at the end once, ends the span with 0
-- and stops the timer.
test("NORMAL fires the key at the end once, ends the span and stops", function()
  local normal = watched(T.NORMAL, { 0.5, 1 })
  normal:start()
  check_eq(normal.take(), "begin0")
  frame(1)
  check_eq(normal:getTime(), 0, "the first update has step 0")
  for _ = 1, 63 do frame(1) end
  check_eq(normal.take(), "key1@0.5")
  check(normal:isActive())
  frame(1)
  check_eq(normal.take(), "key2@1,end0,stop")
  check_eq(normal:getTime(), 1)
  check_eq(normal:getTimesExecuted(), 1)
  check(not normal:isActive())
end)

-- One step in each wrapping mode, from a time near an end of [0, 1].
test("one step in each wrapping mode from near an end of the span", function()
  local cases = {
    -- LOOP across the end: the key before the end, then the three span events, then the key after.
    { T.LOOP, 0.9, 0.25, { 0.1, 0.95 }, 0.15, "key2@0.95,end0,loop,begin1,key1@0.1" },
    -- Two wraps in one step: every key of each whole span, the events twice.
    { T.LOOP, 0, 2.5, { 0.25 }, 0.5, "key1@0.25,end0,loop,begin1,key1@0.25,end1,loop,begin2,key1@0.25" },
    { T.LOOP_REVERSE, 0.1, 0.25, { 0.05, 0.9 }, 0.85, "key1@0.05,end0,loop,begin1,key2@0.9" },
    -- PING_PONG bouncing off the end: keys from the end back down, none on the way up.
    { T.PING_PONG, 0.9, 0.2, { 0.92, 0.95, 1 }, 0.9, "key3@1,key2@0.95,key1@0.92,end0,loop,begin1" },
  }
  for _, case in ipairs(cases) do
    local mode, from, length, keys, time, events = unpack(case)
    local timer = watched(mode, keys)
    check_eq(stepFrom(timer, from, length), events, "mode " .. mode)
    check_near(timer:getTime(), time, 1e-6, "mode " .. mode)
    check(timer:isActive(), "wrapping modes never finish")
    timer:stop()
  end
end)

test("PING_PONG runs back after the bounce; reaching the start exactly does not bounce", function()
  local pong = watched(T.PING_PONG)
  stepFrom(pong, 0.75, 0.5)
  check_near(pong:getTime(), 0.75, 1e-6)
  frame(1)
  check_near(pong:getTime(), 0.25, 1e-6, "running backward")
  pong:setSpeed(16)
  frame(1)
  check_eq(pong:getTime(), 0)
  check_eq(pong.take(), "", "no bounce on reaching the start exactly")
  frame(1)
  check_near(pong:getTime(), 0.25, 1e-6)
  check_eq(pong.take(), "end1,loop,begin2", "past the start it bounces")
  pong:stop()
end)

test("CONTINUE counts whole spans into its time; the reverse counts down", function()
  local continue = watched(T.CONTINUE)
  stepFrom(continue, 0, 2.5)
  check_near(continue:getTime(), 2.5, 1e-6)
  check_eq(continue:getTimesExecuted(), 2)
  continue:stop()
  local back = watched(T.CONTINUE_REVERSE)
  stepFrom(back, 1, 1.75)
  check_near(back:getTime(), -0.75, 1e-6)
  back:stop()
end)

-- REVERSE starts at the end and stops when the time passes below the start.
test("REVERSE starts at the end and stops below the start", function()
  local reverse = watched(T.REVERSE, { 0.2, 0.6 })
  reverse:setSpeed(24)
  reverse:start()
  frame(1)
  check_eq(reverse:getTime(), 1)
  frame(2)
  check_eq(reverse.take(), "begin0,key2@0.6", "1, 0.625, 0.25")
  frame(1)
  check_eq(reverse.take(), "key1@0.2,end0,stop")
  check_eq(reverse:getTime(), 0)
  -- Running backward from past the last key still finds the keys on the way.
  reverse:setSpeed(0.5 * 64)
  reverse:start()
  frame(1)
  reverse.take()
  frame(1)
  check_eq(reverse.take(), "key2@0.6", "from 1 down to 0.5")
end)

test("a span of no length stops the timer on its first step with a length", function()
  local empty = watched(T.LOOP)
  empty:setSpan(2, 2)
  empty:start()
  frame(1)
  check(empty:isActive())
  frame(1)
  check_eq(empty.take(), "begin0,stop")
  check(not empty:isActive())
end)

-- setSpan with one number spans from 0; setTime clamps NORMAL timers to the span.
test("setSpan with one number spans from 0; setTime clamps or folds the time into the span", function()
  local span = T.new()
  span:setSpan(5)
  span:setTime(10)
  check_eq(span:getTime(), 5)
  span:setTime(-1)
  check_eq(span:getTime(), 0)
  span:setSpan(2, 5)
  span:setTime(0)
  check_eq(span:getTime(), 2)
  -- The wrapping modes fold the time into the span.
  span:setMode(T.CONTINUE)
  span:setTime(9.5)
  check_near(span:getTime(), 9.5, 1e-5, "CONTINUE keeps the whole spans")
  span:setMode(T.LOOP)
  span:setTime(9.5)
  check_near(span:getTime(), 3.5, 1e-5)
end)

-- Keyframe events carry the key's number, the spans finished, its time and value.
test("keyframe events carry the key's number, the spans finished, its time and value", function()
  local keyed = watched(T.LOOP, { 0.5 })
  local args
  keyed:setListener(T.EVENT_TIMER_KEYFRAME, function(...) args = { ... } end)
  stepFrom(keyed, 0.25, 1.5)
  check_eq(list({ args[1] == keyed, args[2], args[3], args[4], args[5] }), "true,1,1,0.5,10")
  local said = logged(function() keyed:setCurve(KAMOTestNode.new()) end)
  check(said:find("Bad cast at position 2: unexpected 'KAMOTestNode'", 1, true), said)
  args = nil
  frame(1)
  check_eq(args, nil, "a bad curve clears the curve")
  keyed:stop()
end)

-- However fast or short, a wrapping step ends: at most 256 wraps are
-- reported and the rest are counted.
test("however fast or short, a wrapping step ends: at most 256 wraps are reported", function()
  for _, mode in ipairs({ T.LOOP, T.CONTINUE, T.LOOP_REVERSE, T.CONTINUE_REVERSE, T.PING_PONG }) do
    for _, setup in ipairs({ { 1, 1e9 }, { 1e-7, 1 } }) do
      local span, speed = unpack(setup)
      local timer = T.new()
      local wraps = 0
      timer:setListener(T.EVENT_TIMER_END_SPAN, function() wraps = wraps + 1 end)
      timer:setMode(mode)
      timer:setSpan(span)
      timer:start()
      frame(1)
      timer:setSpeed(speed)
      frame(1)
      local label = string.format("mode %d, span %g, speed %g", mode, span, speed)
      check(wraps >= 1 and wraps <= 258, label .. ": " .. wraps .. " wraps reported")
      local expected = speed * clock.STEP / span
      check_near(timer:getTimesExecuted() / expected, 1, 1e-3, label)
      if mode == T.CONTINUE then check_near(timer:getTime() / (speed * clock.STEP), 1, 1e-3, label) end
      if mode ~= T.CONTINUE and mode ~= T.CONTINUE_REVERSE then
        check(timer:getTime() >= 0 and timer:getTime() <= span, label .. ": time " .. timer:getTime())
      end
      timer:stop()
    end
  end
end)

test("a span that runs backward ends a wrapping timer instead of looping for ever", function()
  local inverted = watched(T.LOOP)
  inverted:setSpan(5, 2)
  inverted:start()
  frame(2)
  check(not inverted:isActive())
end)
