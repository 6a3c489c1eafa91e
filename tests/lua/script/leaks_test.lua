-- The leak report names objects still alive, with where scripts hold them.
KAMOSim.setLeakTrackingEnabled(true)
KAMOSim.setHistogramEnabled(true)
Holder = { x = KAMOTestObject.new() }
Holder["with blank"] = KAMOTestObject.new()
Holder[3] = KAMOTestObject.new()
do local dropped = KAMOTestObject.new() end

local histogram = KAMOSim.getHistogram()
check(histogram.KAMOTestObject >= 3)

local name = os.tmpname()
KAMOLogMgr.openFile(name)
KAMOSim.reportLeaks()
KAMOLogMgr.closeFile()
local f = assert(io.open(name, "r"))
local report = f:read("*a")
f:close()
os.remove(name)

check(string.find(report, "^%-%- BEGIN LUA OBJECT LEAKS %-%-\n"), report)
check(string.find(report, "%-%- END LUA LEAKS %-%-\n$"), report)
check(string.find(report, "Allocation: 1 x KAMOTestObject", 1, true), report)
check(string.find(report, "Lua Ref: _G.Holder.x = KAMOTestObject", 1, true), report)
check(string.find(report, 'Lua Ref: _G.Holder["with blank"] = KAMOTestObject', 1, true), report)
check(string.find(report, "Lua Ref: _G.Holder[3] = KAMOTestObject", 1, true), report)
check(string.find(report, "leaks_test.lua:", 1, true), "the trace says where it was made")
KAMOSim.setHistogramEnabled(false)
check_eq(KAMOSim.getHistogram(), nil)
