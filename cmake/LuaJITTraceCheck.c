/* Runs the Lua file named by its argument on the LuaJIT it is linked with,
 * trace compiler on, and ends with status 0 when the file ran to its end.
 * A library that compiles the file's loops wrongly ends in a fault. */
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  lua_State* L = luaL_newstate();
  if (!L) return 2;
  luaL_openlibs(L);
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
  int status = luaL_dofile(L, argv[1]);
  if (status != 0) fprintf(stderr, "%s\n", lua_tostring(L, -1));
  lua_close(L);
  return status == 0 ? 0 : 1;
}
