#pragma once

// The window functions the host hands the simulation at start-up; scripts
// reach them through KAMOSim (openWindow, enterFullscreenMode,
// exitFullscreenMode).
using KAMOOpenWindowFunc = void (*)(const char* title, int width, int height);
using KAMOEnterFullscreenFunc = void (*)();
using KAMOExitFullscreenFunc = void (*)();
