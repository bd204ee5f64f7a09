#pragma once
// How much a command may hold at once.
#include <cstdint>

#include "Extended.h"

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// The share of physical memory one command's data may take: half of it.
uint64_t MemoryBudget();

// Throws EOutOfMemory when `bytes` do not fit in the budget.
void CheckMemoryBudget(uint64_t bytes);
