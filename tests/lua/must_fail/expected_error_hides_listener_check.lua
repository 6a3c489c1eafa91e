-- A failed check in a message listener fails the file even when it runs
-- inside a call that raises the error it was expected to raise.
dofile("support/game.lua")
KVFMessages:init()
KVFMessages:registerMessageType("update_DIA")
KVFMessages:addListener("update_DIA", { name = "checking" }, function() check_eq(1, 2) end, false)
check_error(function()
  KVFMessages:sendMessage("update_DIA", nil, "now", true)
  error("the error asked for")
end, "the error asked for")
