#include "platform/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>

#include "numerics/ControlGroups.h"

namespace {

std::atomic<uint64_t> g_budget{0};

// What the rest of the program needs besides one command's data: the
// lines' block summaries, the pieces of a points file, the drawing, the
// threads' stacks and heaps.
constexpr uint64_t kRoom = uint64_t(128) << 20;

// The number after `key` in a file of "key value" lines, times `unit`.
uint64_t Field(const std::string& file, const std::string& key, uint64_t unit, uint64_t otherwise) {
    std::ifstream in(file);
    std::string name;
    uint64_t value;
    while (in >> name) {
        if (name == key && in >> value) return value * unit;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return otherwise;
}

// The first word of a file as a number; `otherwise` when it is not one
// ("max": no limit).
uint64_t NumberInFile(const std::string& file, uint64_t otherwise) {
    std::ifstream in(file);
    uint64_t value;
    return in >> value ? value : otherwise;
}

uint64_t Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoBound;
    return uint64_t(limit.rlim_cur);
}

uint64_t Left(uint64_t limit, uint64_t used) {
    if (limit == kNoBound) return kNoBound;
    return limit > used ? limit - used : 0;
}

// What one group leaves, given the file names of its kind of tree. The
// file pages it holds and has not used lately are taken back before it
// runs short.
uint64_t GroupLeft(const std::string& dir, bool unified) {
    const uint64_t limit = NumberInFile(dir + (unified ? "/memory.max" : "/memory.limit_in_bytes"), kNoBound);
    if (limit == kNoBound) return kNoBound;
    const uint64_t used = NumberInFile(dir + (unified ? "/memory.current" : "/memory.usage_in_bytes"), 0);
    const uint64_t idle = Field(dir + "/memory.stat", unified ? "inactive_file" : "total_inactive_file", 1, 0);
    return Left(limit, used - std::min(used, idle));
}

}  // namespace

uint64_t GroupMemoryLeft(const std::string& procRoot, const std::string& fsRoot) {
    uint64_t left = kNoBound;
    ForEachControlGroup(
        "memory", [&left](const std::string& dir, bool unified) { left = std::min(left, GroupLeft(dir, unified)); },
        procRoot, fsRoot);
    return left;
}

MemoryBounds ReadMemoryBounds() {
    MemoryBounds b;
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    b.physical = pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
    b.available = Field("/proc/meminfo", "MemAvailable:", 1024, kNoBound);
    b.addressLimit = Limit(RLIMIT_AS);
    b.dataLimit = Limit(RLIMIT_DATA);
    b.addressUsed = Field("/proc/self/status", "VmSize:", 1024, 0);
    b.dataUsed = Field("/proc/self/status", "VmData:", 1024, 0);
    b.groupLeft = GroupMemoryLeft();
    return b;
}

uint64_t BudgetOf(const MemoryBounds& b, uint64_t held) {
    uint64_t budget = b.physical ? b.physical / 2 : uint64_t(1) << 30;
    for (const uint64_t left : {b.available, Left(b.addressLimit, b.addressUsed), Left(b.dataLimit, b.dataUsed), b.groupLeft}) {
        if (left == kNoBound) continue;
        const uint64_t free = left + std::min(held, kNoBound - left);
        budget = std::min(budget, free > kRoom ? free - kRoom : 0);
    }
    return budget;
}

uint64_t MemoryBudget(uint64_t held) {
    if (const uint64_t budget = g_budget.load()) return budget;
    return BudgetOf(ReadMemoryBounds(), held);
}

void SetMemoryBudget(uint64_t bytes) { g_budget = bytes; }
