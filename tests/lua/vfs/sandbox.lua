-- A fresh temporary folder as the file layer's working directory. The
-- returned function moves back and removes the folder with everything in it.
local FS = KAMOFileSystem

return function()
  local dir = os.tmpname()  -- a new empty file: its name becomes the folder's
  assert(os.remove(dir))
  assert(lfs.mkdir(dir))
  local previous = FS.getWorkingDirectory()
  assert(FS.setWorkingDirectory(dir))
  return dir, function()
    assert(FS.setWorkingDirectory(previous))
    assert(os.execute("rm -rf '" .. dir .. "'") == 0)
  end
end
