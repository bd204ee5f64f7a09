/*
 * Checks how the number of CPUs to use is found: the thread's affinity mask, held to the CPU quota
 * of its control groups, unless an environment variable gives the count. The quota tests write
 * proc and cgroup files into a FakeSystem and pass its paths, so the machine's own groups play no
 * part. The last two tests change the real affinity mask and environment, and put them back at the
 * end.
 */
#include "numerics/ControlGroups.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/FakeSystem.h"

namespace {

struct Allowed {
    int affinity;
    // In CPUs, not microseconds: 1.5 means 150000 us of CPU time in each period of 100000 us. Zero
    // stands for no quota.
    double quota;
    int expected;
};
// The case's name in the test list and in a failure.
void PrintTo(const Allowed& c, std::ostream* os) {
    *os << "mask " << c.affinity << ", quota " << c.quota << ": " << c.expected;
}

class CpusAllowedCase : public testing::TestWithParam<Allowed> {};

TEST_P(CpusAllowedCase, IsTheMaskHeldToTheQuotaRoundedUp) {
    EXPECT_EQ(CpusAllowed(GetParam().affinity, GetParam().quota), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CpusAllowedCase,
                         testing::Values(Allowed{8, 0, 8},      // no quota
                                         Allowed{8, 1.5, 2},    // one and a half CPUs: two threads
                                         Allowed{8, 2, 2},      // a whole number stays
                                         Allowed{8, 0.25, 1},   // a quarter still gets one
                                         Allowed{2, 4, 2},      // the mask is the tighter
                                         Allowed{1, 0, 1},      //
                                         Allowed{0, 0, 1}));    // never none

TEST(GroupCpuQuota, UnifiedTreeTakesTheTightestGroupAbove) {
    const FakeSystem sys("cpu-test");
    sys.Put("/proc/self/cgroup", "0::/user.slice/session.scope\n");
    sys.Put("/proc/self/mountinfo", "35 24 0:30 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
    sys.Put("/sys/fs/cgroup/user.slice/session.scope/cpu.max", "max 100000\n");
    sys.Put("/sys/fs/cgroup/user.slice/cpu.max", "150000 100000\n");
    sys.Put("/sys/fs/cgroup/cpu.max", "400000 100000\n");
    // The session itself has no limit, its parent allows 150000/100000 = 1.5 and the root 4; the
    // smallest wins, wherever it stands on the path.
    EXPECT_DOUBLE_EQ(GroupCpuQuota(sys.Proc(), sys.Root()), 1.5);
    EXPECT_EQ(CpusAllowed(8, GroupCpuQuota(sys.Proc(), sys.Root())), 2);
    // Lifting the middle limit leaves only the root's 4. The changed answer also shows that the
    // files are read again on each call.
    sys.Put("/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n");
    EXPECT_DOUBLE_EQ(GroupCpuQuota(sys.Proc(), sys.Root()), 4);
}

TEST(GroupCpuQuota, ControllerTreeOfItsOwn) {
    const FakeSystem sys("cpu-test");
    // The memory group comes first and the unified entry last; only the line that lists cpu among
    // its controllers leads to the quota files.
    sys.Put("/proc/self/cgroup", "4:memory:/jobs/j1\n3:cpu,cpuacct:/jobs/j1\n0::/\n");
    sys.Put("/proc/self/mountinfo",
            "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
            "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
            "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n");
    sys.Put("/sys/fs/cgroup/cpu,cpuacct/jobs/j1/cpu.cfs_quota_us", "250000\n");
    sys.Put("/sys/fs/cgroup/cpu,cpuacct/jobs/j1/cpu.cfs_period_us", "100000\n");
    // A quota of -1 means unlimited in this tree, so the root adds no limit and 250000/100000 =
    // 2.5 stands.
    sys.Put("/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
    sys.Put("/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    EXPECT_DOUBLE_EQ(GroupCpuQuota(sys.Proc(), sys.Root()), 2.5);
}

TEST(GroupCpuQuota, NoGroupsNoQuota) {
    const FakeSystem sys("cpu-test");
    sys.Put("/proc/self/cgroup", "0::/\n");
    sys.Put("/proc/self/mountinfo", "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    EXPECT_EQ(GroupCpuQuota(sys.Proc(), sys.Root()), 0);
    // A proc directory that does not exist also gives 0, not a failure.
    EXPECT_EQ(GroupCpuQuota(sys.Root() + "/nowhere", sys.Root()), 0);
}

// The mask of this thread, narrowed to one CPU and put back.
TEST(AffinityCpus, CountsTheMask) {
    cpu_set_t old;
    ASSERT_EQ(sched_getaffinity(0, sizeof old, &old), 0);
    EXPECT_EQ(AffinityCpus(), CPU_COUNT(&old));
    // CPU 0 may lie outside the mask, so the lowest CPU that is allowed is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &old)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(AffinityCpus(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof old, &old), 0);
}

TEST(UsableCpus, TheVariableSetsTheCount) {
    const char* old = std::getenv("NEWTON_GAUSS_THREADS");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    const std::string kept = old ? old : "";
    setenv("NEWTON_GAUSS_THREADS", "3", 1);
    EXPECT_EQ(UsableCpus(), 3);
    // What is not a count is left alone.
    for (const char* bad : {"0", "-2", "x", "2x", ""}) {
        setenv("NEWTON_GAUSS_THREADS", bad, 1);
        // "2x" is in the list because a leading number is not enough: the whole text must be a
        // positive count.
        EXPECT_EQ(UsableCpus(), CpusAllowed(AffinityCpus(), GroupCpuQuota())) << bad;
    }
    // A variable that was not set is removed again, not left behind as an empty one.
    if (old)
        setenv("NEWTON_GAUSS_THREADS", kept.c_str(), 1);
    else
        unsetenv("NEWTON_GAUSS_THREADS");
}

}  // namespace
