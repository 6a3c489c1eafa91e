-- A singleton's userdata may be collected like any other: the singleton lives
-- on, owned by its context, and is deleted once, at shutdown.
local seen
KAMOTestSingleton.setListener(5, function(self) seen = self end)
KAMOTestSingleton.fire(5)
check_eq(type(seen), "userdata")
seen = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(KAMOTestSingleton.getClassName(), "KAMOTestSingleton")
KAMOTestSingleton.fire(5)
check_eq(type(seen), "userdata", "a new userdata for the same singleton")
