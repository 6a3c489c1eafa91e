-- Plain pairs and next loops over two small tables, nested so that the trace
-- compiler joins several traversal steps in one trace. A LuaJIT 2.1 whose x64
-- code generator swaps the two results of a traversal step with a 32-bit
-- exchange cuts the node pointer there, and the next read faults: this ends
-- with a segmentation fault on such a library, every run. Plain Lua, so the
-- build's check of the LuaJIT it finds (cmake/LuaJITCheck.cmake) runs it too.
-- Returns the count of matches, 4000.
-- The unused names are part of it: each result read changes the trace.
local a, b = { y = "y", z = "z" }, { z = "z" }
local n = 0
for _ = 1, 1000 do
  for k1, v1 in pairs(b) do
    for k2, v2 in pairs(a) do
      local k3, v3 = next(b)
      while k3 do
        local k4, v4 = next(a)
        while k4 do
          for k5, v5 in pairs(b) do
            if a[v5] then n = n + 1 end
            for k6, v6 in pairs(a) do
            end
          end
          k4, v4 = next(a, k4)
        end
        k3, v3 = next(b, k3)
      end
    end
  end
end
return n
