#pragma once
// How much a command may hold at once.
#include <cstdint>
#include <string>

#include "numerics/Exceptions.h"

// What bounds the memory of this process, as the system tells it now; a
// bound the system does not set is kNoBound.
constexpr uint64_t kNoBound = UINT64_MAX;
struct MemoryBounds {
    uint64_t physical = 0;        // the machine's memory
    uint64_t available = kNoBound;  // what other programs leave (MemAvailable)
    uint64_t addressLimit = kNoBound, addressUsed = 0;  // RLIMIT_AS and the address space in use
    uint64_t dataLimit = kNoBound, dataUsed = 0;        // RLIMIT_DATA and the data in use
    uint64_t groupLeft = kNoBound;  // what the control groups' limits leave
};
MemoryBounds ReadMemoryBounds();

// What the control groups of this process leave below their limits, the
// tightest of them: `procRoot` holds self/cgroup and self/mountinfo, the
// mount points in it are under `fsRoot`. Reads both kinds of group.
uint64_t GroupMemoryLeft(const std::string& procRoot = "/proc", const std::string& fsRoot = "");

// The budget for one command's data: the least of half the machine's
// memory and what each bound leaves, less what the rest of the program
// needs. `held` bytes the command's own storage holds already count as
// free: it gives them up before it takes more.
uint64_t BudgetOf(const MemoryBounds& bounds, uint64_t held);

// The budget now (BudgetOf the bounds read now), unless SetMemoryBudget
// gave another.
uint64_t MemoryBudget(uint64_t held = 0);

// Makes the budget `bytes`; 0 goes back to the bounds. For tests.
void SetMemoryBudget(uint64_t bytes);
