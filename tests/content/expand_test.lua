-- Two runs of the expander write the same bytes, and the build tree holds
-- what the sources give now.
--
--   luajit tests/content/expand_test.lua SOURCE_DIR WORK_DIR BUILD_CONTENT_DIR [LUAJIT]
local root, work, built, luajit = arg[1], arg[2], arg[3], arg[4] or "luajit"

local function sh(s) return "'" .. s:gsub("'", "'\\''") .. "'" end
local function expand(out)
  assert(os.execute("rm -rf " .. sh(out)) == 0)
  local cmd = sh(luajit) .. " " .. sh(root .. "/tools/content/expand.lua") .. " " .. sh(root .. "/content") .. " " .. sh(out)
  if os.execute(cmd) ~= 0 then error("the expander failed: " .. cmd) end
end
local function read(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end

expand(work .. "/one")
expand(work .. "/two")
local files = { "media-manifest.tsv" }
for _, n in ipairs({ "Resources", "ZAZ", "L01", "L02", "L03", "L04", "L05", "L06", "L07" }) do
  files[#files + 1] = "kvf/Maps/KVFMap_" .. n .. ".lua"
end
local bad = 0
for _, f in ipairs(files) do
  local a, b, c = read(work .. "/one/" .. f), read(work .. "/two/" .. f), read(built .. "/" .. f)
  if not a then bad = bad + 1; print("not written: " .. f)
  elseif a ~= b then bad = bad + 1; print("differs between two runs: " .. f)
  elseif a ~= c then bad = bad + 1; print("the build tree's copy is stale: " .. f) end
end
if bad > 0 then os.exit(1) end
print("expand: " .. #files .. " files, byte-identical over two runs")
