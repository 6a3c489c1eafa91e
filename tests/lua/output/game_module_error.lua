-- A game module that raises is reported with its chunk name, line and
-- traceback, and the runner goes on with the next module.
local source = "local function fail()\n  error('the module broke')\nend\nfail()\n"
KAMOTestGame.runChunk(string.dump(loadstring(source, "@kvf/Scene/KVFBroken.lua")))
KAMOTestGame.runChunk(string.dump(loadstring("print('next module ran')", "@kvf/Next.lua")))
