#pragma once

#include <cstddef>

// The start-up script as the program carries it: raw-deflated Lua source
// ending in a zero byte.
const unsigned char* host_boot_script_data(size_t* size);
