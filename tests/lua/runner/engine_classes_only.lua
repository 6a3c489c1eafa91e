-- Run by kamo, not the test runner: scripts see the engine's classes and no
-- test class.
for name in pairs(_G) do
  check(type(name) ~= "string" or not name:match("^KAMOTest"), "test class in kamo: " .. tostring(name))
end
check(KAMOSim and KAMOLogMgr and KAMOTimer, "the engine's classes are there")
