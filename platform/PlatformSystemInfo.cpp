/*
 * Reports the system name and release, a machine id taken from a time-based UUID, and the
 * documents folder, each with a fallback.
 */
#include "platform/PlatformSystemInfo.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <cstdlib>

std::string platform_os_version() {
  utsname name;
  if (uname(&name) != 0) return "Linux";
  return std::string(name.sysname) + " " + name.release;
}

std::string platform_node_id() {
  uuid_t id;
  uuid_generate_time(id);
  char text[13];
  // Bytes 10 to 15 are the UUID's node field; six bytes at two digits each fill twelve characters
  // plus the terminator.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", id[10], id[11], id[12], id[13], id[14], id[15]);
  return text;
}

std::string platform_documents_folder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents && *documents) return documents;
  const char* home = std::getenv("HOME");
  std::string homeFolder = home && *home ? home : "/";
  std::string candidate = homeFolder + "/Documents";
  struct stat st;
  if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
  return homeFolder;
}
