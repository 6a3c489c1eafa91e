-- A file name holding a zero byte would name another file once cut at it
-- ("keep.txt\0.bak" is keep.txt to the C library): every script function
-- that takes a file name refuses it with a logged message, answers as a
-- failure, and leaves the files, the folders and the working directory
-- exactly as they were.
local support = dofile("data/support.lua")
local dir, cleanup = support.sandbox()
local FS = KAMOFileSystem

support.write(dir .. "keep.txt", "kept")
assert(lfs.mkdir(dir .. "dir"))
support.write(dir .. "dir/x", "inside")

-- Every entry below the folder with its bytes, and the working directories.
local function snapshot()
  local lines = { FS.getWorkingDirectory(), lfs.currentdir() }
  local function walk(path)
    for name in lfs.dir(path) do
      if name ~= "." and name ~= ".." then
        local full = path .. "/" .. name
        local mode = lfs.symlinkattributes(full, "mode")
        lines[#lines + 1] = full .. " " .. mode .. " " .. (mode == "file" and support.read(full) or "")
        if mode == "directory" then walk(full) end
      end
    end
  end
  walk(dir:sub(1, -2))
  table.sort(lines)
  return table.concat(lines, "\n")
end

local bad = "keep.txt\0.bak"
local function queue() return KAMOTaskQueue.new() end
local cases = {
  { "KAMOFileSystem.affirmPath", function() return FS.affirmPath("made\0/x") end },
  { "KAMOFileSystem.checkFileExists", function() return FS.checkFileExists(bad) end },
  { "KAMOFileSystem.checkPathExists", function() return FS.checkPathExists("dir\0/x") end },
  { "KAMOFileSystem.copy source", function() return FS.copy(bad, "copy.txt") end },
  { "KAMOFileSystem.copy target", function() return FS.copy("keep.txt", "copy.txt\0.bak") end },
  { "KAMOFileSystem.deleteDirectory", function() return FS.deleteDirectory("dir\0/x", true) end },
  { "KAMOFileSystem.deleteFile", function() return FS.deleteFile(bad) end },
  { "KAMOFileSystem.getAbsoluteDirectoryPath", function() return FS.getAbsoluteDirectoryPath(bad) end },
  { "KAMOFileSystem.getAbsoluteFilePath", function() return FS.getAbsoluteFilePath(bad) end },
  { "KAMOFileSystem.getRelativePath", function() return FS.getRelativePath(bad) end },
  { "KAMOFileSystem.listDirectories", function() return FS.listDirectories("dir\0/x") end },
  { "KAMOFileSystem.listFiles", function() return FS.listFiles("dir\0/x") end },
  { "KAMOFileSystem.mountVirtualDirectory folder", function() return FS.mountVirtualDirectory("dir\0/x", "a.zip") end },
  { "KAMOFileSystem.mountVirtualDirectory archive", function() return FS.mountVirtualDirectory("dir", "a.zip\0") end },
  { "KAMOFileSystem.rename old", function() return FS.rename(bad, "other.txt") end },
  { "KAMOFileSystem.rename new", function() return FS.rename("keep.txt", "other.txt\0.bak") end },
  { "KAMOFileSystem.setWorkingDirectory", function() return FS.setWorkingDirectory("dir\0/x") end },
  { "KAMODataBuffer:load", function() return KAMODataBuffer.new():load(bad) end },
  { "KAMODataBuffer:save", function() return KAMODataBuffer.new():save("made.txt\0.bak") end },
  { "KAMODataBuffer:loadAsync", function() return KAMODataBuffer.new():loadAsync(bad, queue(), print) end },
  { "KAMODataBuffer:saveAsync", function() return KAMODataBuffer.new():saveAsync("made\0", queue(), print) end },
  { "KAMOImage:load", function() return KAMOImage.new():load(bad) end },
  { "KAMOImage:writePNG", function()
    local image = KAMOImage.new()
    image:init(1, 1)
    return image:writePNG("made.png\0.bak")
  end },
  { "KAMOFileStream:open", function() return KAMOFileStream.new():open(bad, KAMOFileStream.READ_WRITE_NEW) end },
  { "KAMOTexture:load", function() return KAMOTexture.new():load(bad) end },
  { "KAMOFont:load", function() return KAMOFont.new():load(bad) end },
  { "KAMOFont:loadFromBMFont", function() return KAMOFont.new():loadFromBMFont(bad) end },
  { "KAMOBitmapFontReader:loadPage", function() return KAMOBitmapFontReader.new():loadPage(bad, "a", 12) end },
  { "KAMOThrumSound:load", function() return KAMOThrumSound.new():load(bad) end },
  { "KAMOThrumSampleBuffer:load", function() return KAMOThrumSampleBuffer.new():load(bad) end },
  { "KAMOParser:loadFile", function() return KAMOParser.new():loadFile(bad) end },
  { "KAMOParser:loadRules", function() return KAMOParser.new():loadRules(bad) end },
  { "KAMOXmlParser.parseFile", function() return KAMOXmlParser.parseFile(bad) end },
  { "KAMOParticlePexPlugin.load", function() return KAMOParticlePexPlugin.load(bad) end },
  { "KAMOTextBundle:load", function() return KAMOTextBundle.new():load(bad) end },
  { "KAMOLogMgr.openFile", function() return KAMOLogMgr.openFile(bad) end },
  { "KAMOSerializer.serializeToFile", function() return KAMOSerializer.serializeToFile(bad, {}) end },
  { "KAMOSerializer:exportToFile", function()
    local serializer = KAMOSerializer.new()
    serializer:serialize({})
    return serializer:exportToFile(bad)
  end },
  { "KAMODeserializer.deserializeFromFile", function() return KAMODeserializer.deserializeFromFile(bad) end },
  { "io.open", function() return io.open(bad, "w") end },
  { "io.lines", function() return io.lines(bad) end },
  { "io.input", function() return io.input(bad) end },
  { "io.output", function() return io.output(bad) end },
  { "io.popen", function() return io.popen("rm keep.txt\0 || true") end },
  { "os.remove", function() return os.remove(bad) end },
  { "os.rename old", function() return os.rename(bad, "other.txt") end },
  { "os.rename new", function() return os.rename("keep.txt", "other.txt\0.bak") end },
  { "loadfile", function() return loadfile(bad) end },
  { "dofile", function() return dofile(bad) end },
  { "package.searchpath", function() return package.searchpath("keep\0.x", "./?.txt") end },
  { "require", function() return require("keep\0x") end },
  { "lfs.attributes", function() return lfs.attributes(bad) end },
  { "lfs.chdir", function() return lfs.chdir("dir\0/x") end },
  { "lfs.dir", function() return lfs.dir("dir\0/x") end },
  { "lfs.link", function() return lfs.link("keep.txt", "link\0.txt", true) end },
  { "lfs.mkdir", function() return lfs.mkdir("made\0/x") end },
  { "lfs.rmdir", function() return lfs.rmdir("dir\0/x") end },
  { "lfs.touch", function() return lfs.touch(bad) end },
  { "luasql connect", function() return luasql.sqlite3():connect("made.db\0.bak") end },
}

local before = snapshot()
for _, case in ipairs(cases) do
  local name, call = case[1], case[2]
  local log, ok, result = support.logged(pcall, call)
  check(not ok or not result, name .. ": answers as a failure, got " .. tostring(result))
  check(log:find("File name refused: '", 1, true) and log:find("\\0", 1, true), name .. ": logged " .. log)
  check_eq(snapshot(), before, name .. ": nothing changed")
end

cleanup()
