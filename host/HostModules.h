#pragma once

// Module start-up and the start-up script, run by the host while it starts.
void host_init_modules();
void host_call_module_app_hooks();
void host_run_boot_script();

// The module initialisers host_init_modules calls, in this order. Each works
// on the current context: it affirms the module's singletons and registers
// its script classes.
void registerPhysicsClasses();
void registerSimClasses();
void registerAudioClasses();
void registerUtilClasses();

// Defined by the program that embeds the host: the game runs its modules, the
// script runner the files on its command line.
void host_run_game_scripts();
