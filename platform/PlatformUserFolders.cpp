/*
 * Resolves the user's home, data and APPDATA folders, setting APPDATA on first use so later calls
 * see the same value.
 */
#include "platform/PlatformUserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/tmp";
}
}  // namespace

std::string platform_user_data_folder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is taken; a relative one falls back to the home folder's
  // .local/share.
  if (dataHome && *dataHome == '/') return dataHome;
  return homeFolder() + "/.local/share";
}

void platform_default_appdata() {
  const char* appData = std::getenv("APPDATA");
  if (appData && *appData) return;
  setenv("APPDATA", platform_user_data_folder().c_str(), 1);
}

std::string platform_appdata_folder(const char* name) {
  platform_default_appdata();
  std::string appData = std::getenv("APPDATA");
  while (!appData.empty() && appData.back() == '/') appData.pop_back();
  return appData + "/" + name;
}
