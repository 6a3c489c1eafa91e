#pragma once

// Shared empty bodies for the slots of function tables that a class leaves
// empty, so every such slot points at one function.
void kamo_noop();
void kamo_noop_one_arg(void*);
void kamo_noop_two_args(void*, void*);
int kamo_return_zero();
