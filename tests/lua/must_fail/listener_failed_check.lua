-- A check that fails inside a message listener fails the file, though the
-- bus catches the error and goes on.
dofile("support/game.lua")
KVFMessages:init()
KVFMessages:registerMessageType("update_DIA")
KVFMessages:addListener("update_DIA", { name = "checking" }, function() check_eq(1, 2) end, false)
KVFMessages:sendMessage("update_DIA", nil, "now", true)
