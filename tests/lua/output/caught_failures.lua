-- Failures that the code under test catches still fail the file, each named:
-- a failed check in a message listener fails its case, and an error the
-- game reports outside the cases fails the file.
dofile("support/game.lua")
local M = KVFMessages
M:init()
M:registerMessageType("update_DIA")
local checking, raising = { name = "checking" }, { name = "raising" }
M:addListener("update_DIA", checking, function(_, message) check_eq(message.message, "expected") end, false)
test("a listener's failed check", function() M:sendMessage("update_DIA", nil, "sent", true) end)
test("a passing case", function() check(true) end)
M:removeListener("update_DIA", checking)

M:addListener("update_DIA", raising, function() error("the listener broke") end, false)
M:sendMessage("update_DIA", nil, "sent", true)
