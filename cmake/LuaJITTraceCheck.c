/* Runs the Lua file named by its first argument on the LuaJIT it is linked
 * with, trace compiler on, and ends with status 0 when the file ran to its
 * end and returned the number given as the second argument. A library that
 * compiles the file's loops wrongly ends in a fault or a wrong count. */
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  lua_State* L = luaL_newstate();
  if (!L) return 2;
  luaL_openlibs(L);
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
  int ok = 0;
  if (luaL_loadfile(L, argv[1]) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    printf("%s\n", lua_tostring(L, -1));
  } else if (lua_tonumber(L, -1) != atof(argv[2])) {
    printf("counted %g, not %s\n", lua_tonumber(L, -1), argv[2]);
  } else {
    ok = 1;
  }
  lua_close(L);
  return ok ? 0 : 1;
}
