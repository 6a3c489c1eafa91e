#pragma once

// Opens the script extension libraries on the current context's main state:
// the crypto, SQL and file-system modules as globals, and the socket modules as
// loaders in package.preload, so require finds them without touching disk.
void openLuaExtensions();
