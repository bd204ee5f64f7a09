// The pool's size in a process of its own (PoolProbe): the CPUs it may use,
// or what NEWTON_GAUSS_THREADS says, and as many threads of the workers' name.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <string>

#include "numerics/ControlGroups.h"

namespace {

// "workers threads" as the probe prints them, run by `command`.
std::string Probe(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " " POOL_PROBE).c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        if (pclose(pipe) != 0) return "failed: " + out;
    }
    return out;
}

std::string Expected(int workers) { return std::to_string(workers) + ' ' + std::to_string(workers) + '\n'; }

TEST(Pool, HeldToTwoCpusStartsTwoWorkers) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0 || !CPU_ISSET(0, &set) || !CPU_ISSET(1, &set))
        GTEST_SKIP() << "CPUs 0 and 1 are not both this process's";
    if (GroupCpuQuota() > 0 && GroupCpuQuota() < 2) GTEST_SKIP() << "the group's quota is below two CPUs";
    EXPECT_EQ(Probe("env -u NEWTON_GAUSS_THREADS taskset -c 0,1"), Expected(2));
    EXPECT_EQ(Probe("env -u NEWTON_GAUSS_THREADS taskset -c 1"), Expected(1));
}

TEST(Pool, StartsAWorkerForEachCpuItMayUse) {
    EXPECT_EQ(Probe("env -u NEWTON_GAUSS_THREADS"), Expected(CpusAllowed(AffinityCpus(), GroupCpuQuota())));
}

TEST(Pool, TheVariableSetsTheWorkers) {
    for (const int count : {1, 3, 8}) EXPECT_EQ(Probe("env NEWTON_GAUSS_THREADS=" + std::to_string(count)), Expected(count));
}

}  // namespace
