/*
 * Hands out the deflated start-up script built into the program, and runs it through the engine as
 * deflated source in one call.
 */
#include "host/BootScript.h"

#include "BootScriptDeflated.h"  // generated at build time
#include "host/Baso.h"
#include "host/HostModules.h"

const unsigned char* host_boot_script_data(size_t* size) {
  *size = sizeof kBootScriptDeflated;
  return kBootScriptDeflated;
}

void host_run_boot_script() {
  size_t size = 0;
  const unsigned char* data = host_boot_script_data(&size);
  baso_run_data(data, size, BASO_DATA_SOURCE, BASO_DATA_DEFLATED);
}
