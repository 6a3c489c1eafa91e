#pragma once

// Module start-up and the start-up script, run by the host while it starts.
void host_init_modules();
void host_call_module_app_hooks();
void host_run_boot_script();

// The module initialisers host_init_modules calls, each in the current
// context. The simulation and every subsystem that draws: affirms their
// singletons in a fixed order, then registers their script classes.
void registerSimClasses();
// The audio classes.
void registerAudioClasses();

// Defined by the program that embeds the host: the game runs its modules, the
// script runner the files on its command line.
void host_run_game_scripts();
