#pragma once

#include <lua.hpp>

// The script module "crypto": message digests (crypto.evp), HMACs
// (crypto.hmac) and random bytes (crypto.rand) from OpenSSL's libcrypto.
// Sets the global `crypto` and package.loaded.crypto, and leaves the table
// as its one result.
int luaopen_crypto(lua_State* state);
