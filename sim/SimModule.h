#pragma once

// Module start-up of the simulation: affirms its singletons and registers its
// script classes in the current context, in a fixed order.
void registerSimClasses();
