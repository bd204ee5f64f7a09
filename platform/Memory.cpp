#include "Memory.h"

#include <unistd.h>

uint64_t MemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return uint64_t(1) << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) / 2;
}

void CheckMemoryBudget(uint64_t bytes) {
    if (bytes > MemoryBudget()) throw EOutOfMemory();
}
