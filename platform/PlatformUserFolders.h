#pragma once

#include <string>

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string platform_user_data_folder();

// The game keeps its saves below the folder named by APPDATA; where that is
// unset (it always is on Linux), point it at the user's data folder.
void platform_default_appdata();

// The folder name below the one APPDATA names, as the game's scripts make it
// (APPDATA's trailing slashes dropped), APPDATA set first when unset.
std::string platform_appdata_folder(const char* name);
