/*
 * Hands out type ids in request order from 1, one per call to Next.
 */
#include "sim/KAMOTypeID.h"

namespace {
uint32_t gNextTypeId = 1;
}

uint32_t KAMOTypeIDCounter::Next() { return gNextTypeId++; }
