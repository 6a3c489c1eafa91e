-- Opening the window publishes the screen size to the environment record;
-- the runner then keeps the frame loop going until a script calls os.exit.
local heard = {}
KAMOEnvironment.setListener(KAMOEnvironment.EVENT_VALUE_CHANGED, function(key, value)
  heard[#heard + 1] = key .. "=" .. tostring(value)
end)
KAMOSim.openWindow("window loop", 1024, 768)
check_eq(KAMOEnvironment.horizontalResolution, 1024)
check_eq(KAMOEnvironment.verticalResolution, 768)
check_eq(table.concat(heard, " "), "horizontalResolution=1024 verticalResolution=768")

local updates = 0
local watcher = KAMOTestAction.new()
watcher:setAutoStop(false)
watcher:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function()
  updates = updates + 1
  if updates == 3 then
    print("frames ran")
    os.exit(0)  -- ends the loop and the process, through the exit handler
  end
end)
watcher:start()
