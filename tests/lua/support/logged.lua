-- Runs fn with the log going to a file and returns what was logged; an error
-- of fn is raised again once the log is back where it was.
return function(fn)
  local path = os.tmpname()
  KAMOLogMgr.openFile(path)
  local ok, err = pcall(fn)
  KAMOLogMgr.closeFile()
  local f = assert(io.open(path, "r"))
  local text = f:read("*a")
  f:close()
  os.remove(path)
  if not ok then error(err, 2) end
  return text
end
