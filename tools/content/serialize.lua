-- Writes plain Lua tables as Lua source, the same bytes for the same data:
-- arrays as lists, other keys sorted (numbers first, then strings), numbers
-- in the shortest form that reads back exactly.
local M = {}

local keywords = {}
for w in ([[and break do else elseif end false for function goto if in local nil not or
  repeat return then true until while]]):gmatch("%a+") do keywords[w] = true end

local function quote(s)
  return '"' .. s:gsub('[%c"\\]', function(c)
    if c == "\n" then return "\\n" end
    if c == "\t" then return "\\t" end
    if c == "\r" then return "\\r" end
    if c == '"' then return '\\"' end
    if c == "\\" then return "\\\\" end
    return string.format("\\%03d", c:byte())
  end) .. '"'
end
M.quote = quote

local function number(n)
  if n ~= n or n == math.huge or n == -math.huge then error("number cannot be written: " .. tostring(n)) end
  if n == math.floor(n) and math.abs(n) < 2 ^ 53 then return string.format("%d", n) end
  for digits = 1, 17 do
    local s = string.format("%." .. digits .. "g", n)
    if tonumber(s) == n then return s end
  end
  return string.format("%.17g", n)
end

local function isArray(t)
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  for i = 1, n do if t[i] == nil then return false, n end end
  return true, n
end

local function sortedKeys(t)
  local keys = {}
  for k in pairs(t) do
    local kt = type(k)
    if kt ~= "string" and kt ~= "number" then error("key of type " .. kt .. " cannot be written") end
    keys[#keys + 1] = k
  end
  table.sort(keys, function(a, b)
    local ta, tb = type(a), type(b)
    if ta ~= tb then return ta == "number" end
    return a < b
  end)
  return keys
end

local function scalar(v)
  local t = type(v)
  if t == "string" then return quote(v) end
  if t == "number" then return number(v) end
  if t == "boolean" then return tostring(v) end
  error("value of type " .. t .. " cannot be written")
end

local function keyText(k)
  if type(k) == "string" and k:match("^[%a_][%w_]*$") and not keywords[k] then return k end
  return "[" .. scalar(k) .. "]"
end

local function write(out, v, indent, seen)
  if type(v) ~= "table" then out[#out + 1] = scalar(v); return end
  if seen[v] then error("a table appears twice in the data") end
  seen[v] = true
  local array, n = isArray(v)
  if n == 0 then out[#out + 1] = "{}"; seen[v] = nil; return end
  -- Short lists of plain values stay on one line.
  if array then
    local flat = true
    for i = 1, n do if type(v[i]) == "table" then flat = false break end end
    if flat and n <= 16 then
      local parts = {}
      for i = 1, n do parts[i] = scalar(v[i]) end
      out[#out + 1] = "{ " .. table.concat(parts, ", ") .. " }"
      seen[v] = nil
      return
    end
  end
  local inner = indent .. "  "
  out[#out + 1] = "{\n"
  if array then
    for i = 1, n do
      out[#out + 1] = inner
      write(out, v[i], inner, seen)
      out[#out + 1] = ",\n"
    end
  else
    for _, k in ipairs(sortedKeys(v)) do
      out[#out + 1] = inner .. keyText(k) .. " = "
      write(out, v[k], inner, seen)
      out[#out + 1] = ",\n"
    end
  end
  out[#out + 1] = indent .. "}"
  seen[v] = nil
end

function M.value(v)
  local out = {}
  write(out, v, "", {})
  return table.concat(out)
end

-- A data module: one global whose __index is itself, nothing else.
function M.module(name, value)
  return "-- Generated from the content sources; edit those, not this file.\n"
    .. name .. " = " .. M.value(value) .. "\n" .. name .. ".__index = " .. name .. "\n"
end

return M
