#include "Memory.h"

#include <unistd.h>

#include <atomic>

namespace {
std::atomic<uint64_t> g_budget{0};
}

uint64_t MemoryBudget() {
    if (const uint64_t budget = g_budget.load()) return budget;
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return uint64_t(1) << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) / 2;
}

void SetMemoryBudget(uint64_t bytes) { g_budget = bytes; }
