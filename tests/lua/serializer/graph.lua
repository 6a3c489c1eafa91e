-- Helpers for the serializer tests: a structural comparison of two value
-- graphs, and a log file to read messages from.
graph = {}

local function isRef(v)
  local t = type(v)
  return t == "table" or t == "userdata"
end

local function isSaved(v)
  local t = type(v)
  return t ~= "function" and t ~= "thread" and t ~= "nil"
end

-- The member table of an engine object (behind its ref table).
function graph.members(object)
  return getmetatable(object:getRefTable())
end

local function sameScalar(x, y)
  if type(x) ~= type(y) then return false end
  if x ~= x then return y ~= y end               -- NaN
  if x == 0 and y == 0 then return 1 / x == 1 / y end  -- the sign of zero
  return x == y
end

-- True when b is a copy of a: scalars equal bit for bit, and tables and
-- engine objects matched one to one, so sharing and cycles are kept. Keys
-- that are tables or objects must also be reachable as values. Functions
-- and coroutines in a count as absent. Otherwise false and where it differs.
function graph.same(a, b)
  local map, back, queue, deferred = {}, {}, {}, {}
  local failure

  local function pair(x, y, where)
    if failure then return end
    if not isRef(x) then
      if not sameScalar(x, y) then failure = where .. ": " .. tostring(x) .. " became " .. tostring(y) end
      return
    end
    if type(x) ~= type(y) then
      failure = where .. ": a " .. type(x) .. " became " .. tostring(y)
    elseif map[x] == nil then
      if back[y] ~= nil then
        failure = where .. ": two values became one"
      else
        map[x], back[y] = y, x
        queue[#queue + 1] = x
      end
    elseif map[x] ~= y then
      failure = where .. ": a shared value was copied"
    end
  end

  local function expandObject(x, y)
    if x:getClassName() ~= y:getClassName() then
      failure = "class " .. x:getClassName() .. " became " .. y:getClassName()
      return
    end
    if x.getValue then
      pair(x:getValue(), y:getValue(), "object value")
      pair(x:getLabel(), y:getLabel(), "object label")
      if x:getPartner() or y:getPartner() then pair(x:getPartner(), y:getPartner(), "object partner") end
      if x:getExtra() or y:getExtra() then pair(x:getExtra(), y:getExtra(), "object extra") end
    end
    pair(graph.members(x), graph.members(y), "member table")
  end

  local function expandTable(x, y)
    local count = 0
    for k, v in pairs(x) do
      if isSaved(v) then
        count = count + 1
        if isRef(k) then
          deferred[#deferred + 1] = { x, k, v }
        else
          pair(v, y[k], "field " .. tostring(k))
        end
      end
    end
    for _ in pairs(y) do count = count - 1 end
    if count ~= 0 and not failure then failure = "a table gained or lost " .. -count .. " entries" end
  end

  pair(a, b, "root")
  local next = 1
  while not failure do
    while next <= #queue and not failure do
      local x = queue[next]
      next = next + 1
      if type(x) == "userdata" then expandObject(x, map[x]) else expandTable(x, map[x]) end
    end
    local progressed = false
    for i = #deferred, 1, -1 do
      local entry = deferred[i]
      local key = map[entry[2]]
      if key ~= nil then
        pair(entry[3], map[entry[1]][key], "field keyed by a table")
        table.remove(deferred, i)
        progressed = true
      end
    end
    if not progressed then break end
  end
  if not failure and #deferred > 0 then failure = "a key table is not reachable as a value" end
  if failure then return false, failure end
  return true
end

-- Log messages go to a file while the tests run; take() returns what was
-- logged since the last call.
function graph.openLog()
  local name = os.tmpname()
  KAMOLogMgr.openFile(name)
  local log = {}
  function log.take()
    KAMOLogMgr.closeFile()
    local f = assert(io.open(name, "r"))
    local text = f:read("*a")
    f:close()
    KAMOLogMgr.openFile(name)
    return text
  end
  function log.close()
    KAMOLogMgr.closeFile()
    os.remove(name)
  end
  return log
end
