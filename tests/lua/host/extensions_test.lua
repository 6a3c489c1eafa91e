-- The script extension libraries load from memory: SQL and file system as
-- globals, the socket modules through package.preload.

test("SQL and the file system are globals, the socket modules preloaded", function()
  check(type(luasql) == "table" and type(luasql.sqlite3) == "function", "luasql is a global")
  check(type(lfs) == "table", "lfs is a global")
  check(require("luasql.sqlite3") == luasql)
  check(require("lfs") == lfs)
  for _, name in ipairs({ "socket.core", "mime.core", "ltn12", "mime", "socket", "socket.ftp", "socket.http",
                          "socket.smtp", "socket.tp", "socket.url", "socket.headers" }) do
    check(type(package.preload[name]) == "function", name .. " is preloaded")
  end
end)

-- Nothing is looked up on disk from here on.
package.path, package.cpath = "", ""

test("sockets make a loopback round trip", function()
  local socket = require("socket")
  local server = assert(socket.bind("127.0.0.1", 0))
  local _, port = server:getsockname()
  local client = assert(socket.connect("127.0.0.1", port))
  local peer = assert(server:accept())
  client:send("ping\n")
  local line = peer:receive("*l")
  peer:close() client:close() server:close()
  check_eq(line, "ping", "loopback round trip")
end)

test("mime, http and url load and work", function()
  local mime = require("mime")
  check_eq((mime.b64("hello")), "aGVsbG8=")
  check(require("socket.http").request, "http loads with its headers module")
  check_eq(require("socket.url").escape("a b"), "a%20b")
end)

test("the file system and SQL libraries work", function()
  check_eq(lfs.attributes(".", "mode"), "directory")
  local env = assert(luasql.sqlite3())
  local db = assert(env:connect(":memory:"))
  assert(db:execute("create table t (n integer, s text)"))
  assert(db:execute("insert into t values (42, 'x')"))
  local cursor = assert(db:execute("select n, s from t"))
  local n, s = cursor:fetch()
  cursor:close() db:close() env:close()
  check_eq(tonumber(n), 42)
  check_eq(s, "x")
end)
