-- Files past 4 GiB: a file stream reports their whole length, and its cursor
-- reaches and reads their last byte. The file is sparse: no disk is used.
local support = dofile("data/support.lua")
local dir, cleanup = support.sandbox()

local size = 5 * 2 ^ 30 + 1
local f = assert(io.open(dir .. "huge.bin", "wb"))
assert(f:seek("set", size - 1))
assert(f:write("z"))
assert(f:close())

local stream = KAMOFileStream.new()
check(stream:open("huge.bin"))
check_eq(stream:getLength(), size)
stream:seek(size - 1)
check_eq(stream:getCursor(), size - 1)
check_eq(stream:read(1), "z")
stream:seek(-2, KAMOFileStream.SEEK_END)
check_eq(stream:getCursor(), size - 2)
check_eq(stream:read(2), "\0z")
check(stream:close())

cleanup()
