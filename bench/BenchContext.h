#pragma once

struct lua_State;

// The one engine context that every benchmark runs in, started as the host
// starts it (modules, input layout) plus the test object class.
lua_State* bench_context();
