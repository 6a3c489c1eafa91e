/*
 * Function bodies that ignore their arguments and do nothing; kamo_return_zero returns 0.
 */
#include "script/KAMONoop.h"

void kamo_noop() {}
void kamo_noop_one_arg(void*) {}
void kamo_noop_two_args(void*, void*) {}
int kamo_return_zero() { return 0; }
