-- The content language: small constructors that build the plain records of
-- the data maps, and layout helpers that place things on the 1024 by 768
-- screen (origin top left, y down, positions are centres).
--
-- Everything here is deterministic: no random numbers, no dependence on the
-- iteration order of hash tables. Coordinates are rounded to whole units
-- (half away from zero) so that two runs write the same bytes.
local dsl = {}

local floor = math.floor

-- Rounds to a whole number, half away from zero.
function dsl.round(v)
  if v >= 0 then return floor(v + 0.5) end
  return -floor(-v + 0.5)
end
local round = dsl.round

-- Copies the fields of each table given into a new table (later wins).
function dsl.merge(...)
  local out = {}
  for i = 1, select("#", ...) do
    local t = select(i, ...)
    if t then for k, v in pairs(t) do out[k] = v end end
  end
  return out
end

-- Appends every element of each array given to dst; returns dst.
function dsl.append(dst, ...)
  for i = 1, select("#", ...) do
    local src = select(i, ...)
    for _, v in ipairs(src) do dst[#dst + 1] = v end
  end
  return dst
end

-- Image record: img("Background", 512, 384, 1024, 768, {jpg = true}).
-- Media hints (`jpg`, `role`, `label`) live in the `media` field, which the
-- expander removes after it has written the media manifest.
function dsl.img(id, x, y, w, h, extra)
  local rec = { id = id, x = round(x), y = round(y), w = round(w), h = round(h) }
  if extra then
    local media = {}
    for k, v in pairs(extra) do
      if k == "jpg" or k == "role" or k == "label" then media[k] = v else rec[k] = v end
    end
    if next(media) then rec.media = media end
  end
  return rec
end

-- The three state images of a button: name .. "_mOut", "_mOver", "_mClick"
-- (sep lets a map use "__mOut"). The first gives the button's place; the
-- label is the name without a "btn" prefix.
function dsl.button(name, x, y, w, h, sep, states)
  sep = sep or "_"
  local out = {}
  local label = string.gsub(name, "^btn_?", "")
  for _, state in ipairs(states or { "mOut", "mOver", "mClick" }) do
    out[#out + 1] = dsl.img(name .. sep .. state, x, y, w, h,
      { role = "button", label = label .. " (" .. state .. ")" })
  end
  return out
end

-- n points in a row from (x, y), dx apart.
function dsl.row(n, x, y, dx)
  local pts = {}
  for i = 1, n do pts[i] = { round(x + (i - 1) * dx), round(y) } end
  return pts
end

-- n points in a column from (x, y), dy apart.
function dsl.column(n, x, y, dy)
  local pts = {}
  for i = 1, n do pts[i] = { round(x), round(y + (i - 1) * dy) } end
  return pts
end

-- n points on a grid of `cols` columns, filled row by row.
function dsl.grid(n, cols, x, y, dx, dy)
  local pts = {}
  for i = 1, n do
    local c, r = (i - 1) % cols, floor((i - 1) / cols)
    pts[i] = { round(x + c * dx), round(y + r * dy) }
  end
  return pts
end

-- n points on an arc around (cx, cy) of radius r from angle a0 to a1
-- (degrees, 0 pointing up, growing clockwise as on screen).
function dsl.arc(n, cx, cy, r, a0, a1)
  local pts = {}
  for i = 1, n do
    local t = n == 1 and 0 or (i - 1) / (n - 1)
    local a = math.rad(a0 + (a1 - a0) * t)
    pts[i] = { round(cx + r * math.sin(a)), round(cy - r * math.cos(a)) }
  end
  return pts
end

-- Point at parameter t (0..1) of a Catmull-Rom spline through the control
-- points (the curve passes through every control point).
local function spline(ctrl, t)
  local segs = #ctrl - 1
  local s = math.min(floor(t * segs), segs - 1)
  local u = t * segs - s
  local p0 = ctrl[math.max(s, 1)]
  local p1, p2 = ctrl[s + 1], ctrl[s + 2]
  local p3 = ctrl[math.min(s + 3, #ctrl)]
  local function c(a, b, cc, d)
    return 0.5 * ((2 * b) + (-a + cc) * u + (2 * a - 5 * b + 4 * cc - d) * u * u
      + (-a + 3 * b - 3 * cc + d) * u * u * u)
  end
  return c(p0[1], p1[1], p2[1], p3[1]), c(p0[2], p1[2], p2[2], p3[2])
end

-- A travel route of exactly `n` entries along a curve through the control
-- points: entry 1 is {"start", x, y}, every later entry the offset {dx, dy}
-- of its point from the start.
function dsl.route(ctrl, n)
  n = n or 120
  assert(#ctrl >= 2, "a route needs two control points")
  local sx, sy = round(ctrl[1][1]), round(ctrl[1][2])
  local out = { { "start", sx, sy } }
  for i = 2, n do
    local x, y = spline(ctrl, (i - 1) / (n - 1))
    out[i] = { round(x) - sx, round(y) - sy }
  end
  return out
end

-- A result message record: msg("activate_HST", {id = "open_COL__1"}).
function dsl.msg(action, fields)
  local rec = { action = action }
  if fields then for k, v in pairs(fields) do rec[k] = v end end
  return rec
end

-- Hotspot field ids: the message a click sends is encoded in the id.
function dsl.goto_scene(dir, sceneID) return "goto_scene_" .. dir .. "__" .. sceneID end
function dsl.open(kind, target)
  if target then return "open_" .. kind .. "__" .. target end
  return "open_" .. kind
end

-- Location pieces. Each returns a pair {actor key, record}, so a scene is
-- written as a list: scene("S01", "The Glade", { zoom(1, "tap", {...}), ... }).
function dsl.zoom(n, id, fields) return { "ZOM" .. n, dsl.merge({ id = id }, fields) } end
function dsl.collector(n, fields) return { "COL" .. n, dsl.merge({ id = "COL" .. n }, fields) } end
function dsl.catcher(n, id, fields) return { "CAT" .. n, dsl.merge({ id = id }, fields) } end
function dsl.actor(key, fields) return { key, fields } end

-- A scene: {id, name, actors} from a list of piece pairs.
function dsl.scene(id, name, pieces)
  local actors = {}
  for _, pair in ipairs(pieces or {}) do
    assert(actors[pair[1]] == nil, "actor set twice: " .. id .. " " .. pair[1])
    actors[pair[1]] = pair[2]
  end
  return { id = id, name = name, actors = actors }
end

-- Texts: a table id -> text; `t` only checks that nothing is set twice.
function dsl.texts()
  local store = {}
  return store, function(id, text)
    assert(store[id] == nil, "text set twice: " .. id)
    store[id] = text
  end
end

return dsl
