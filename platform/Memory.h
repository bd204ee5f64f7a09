#pragma once
// How much a command may hold at once.
#include <cstdint>

#include "Extended.h"

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// The share of physical memory one command's data may take: half of it,
// unless SetMemoryBudget gave another.
uint64_t MemoryBudget();

// Makes the budget `bytes`; 0 goes back to half of physical memory. For tests.
void SetMemoryBudget(uint64_t bytes);
