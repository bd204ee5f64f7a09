// The pool's size in a process of its own (PoolProbe): the CPUs it may use,
// or what NEWTON_GAUSS_THREADS says, and as many threads of the workers' name.
// Forks run every part once.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numerics/ControlGroups.h"
#include "numerics/Parallel.h"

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

namespace {

// Forks back to back, from the test's thread and from worker 0 as a
// command's work forks, with parts of uneven length: every part runs
// exactly once, and what it wrote is there when the fork returns. A worker
// still finishing an earlier fork, or started late, must neither run a part
// twice nor leave one out.
TEST(Pool, EveryPartOnceInForksBackToBack) {
    const int kept = WorkerCount();
    for (const int workers : {1, 2, 3, 8}) {
        SetWorkerCount(workers);
        auto forks = [workers](int rounds) {
            std::vector<int> runs(static_cast<std::size_t>(workers));
            std::vector<uint64_t> sums(static_cast<std::size_t>(workers));
            for (int round = 0; round < rounds; ++round) {
                std::fill(runs.begin(), runs.end(), 0);
                RunOnWorkers([&](int part) {
                    uint64_t sum = 0;
                    for (int i = 0; i < (part * 7919 + round) % 4000; ++i) sum += uint64_t(i) * uint64_t(part + 1);
                    sums[std::size_t(part)] = sum;
                    ++runs[std::size_t(part)];
                });
                for (int part = 0; part < workers; ++part) {
                    uint64_t sum = 0;
                    for (int i = 0; i < (part * 7919 + round) % 4000; ++i) sum += uint64_t(i) * uint64_t(part + 1);
                    if (runs[std::size_t(part)] != 1 || sums[std::size_t(part)] != sum) return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(forks(2000)) << workers << " workers, from the test's thread";
        bool onWorker = false;
        StartOnWorker([&] { onWorker = forks(2000); });
        WaitForWorker();
        EXPECT_TRUE(onWorker) << workers << " workers, from worker 0";
    }
    SetWorkerCount(kept);
}

}  // namespace
