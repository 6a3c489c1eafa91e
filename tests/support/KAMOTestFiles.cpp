/*
 * Gives scripts one function, writeZip, which reads entry tables from its second argument, builds
 * the archive bytes with the zip fixture and writes them through the rk_ file layer. It returns a
 * boolean.
 */
#include "tests/support/KAMOTestFiles.h"

#include <string>
#include <vector>

#include "tests/support/ZipFixture.h"
#include "util/RKVfs.h"

void KAMOTestFiles::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {{"writeZip", &_writeZip}, {nullptr, nullptr}};
  luaL_register(state, nullptr, functions);
}

// writeZip(path, { {name = ..., data = ..., deflate = bool}, ... }) -> whether
// the archive was written (through the layer)
int KAMOTestFiles::_writeZip(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("ST")
  std::vector<ZipFixtureEntry> entries;
  // Entries are read at 1, 2, and so on up to the first index that is not a table, so a gap or a
  // non-table value ends the list. Each pushed entry is popped before the next one is read.
  for (int n = 1; state.PushIndexedFieldIfType(2, n, LUA_TTABLE); ++n) {
    ZipFixtureEntry entry;
    entry.name = state.GetFieldString(-1, "name", "");
    entry.data = state.GetFieldString(-1, "data", "");
    entry.deflate = state.GetFieldBoolean(-1, "deflate", false);
    state.PopValues(1);
    entries.push_back(entry);
  }
  std::string bytes = buildZip(entries);
  RKVfsFile* file = rk_fopen(state.GetCString(1, ""), "wb");
  // The result is true only if the file opened, every byte was written and the close succeeded. A
  // short write or a failed close makes it false.
  bool written = file && rk_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && rk_fclose(file) != 0) written = false;
  state.PushBoolean(written);
  return 1;
}
