// The memory budget: the least of what each bound leaves, and the bounds as
// the system tells them.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Memory.h"
#include "tests/FakeSystem.h"

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20, GiB = uint64_t(1) << 30;
// This room comes off what the available memory, the limits and the control group leave, but not
// off half the machine: 24 GiB of physical memory with no other bound gives the full 12 GiB.
constexpr uint64_t kRoom = 128 * MiB;  // what the budget leaves for the rest of the program

struct BudgetCase {
    const char* name;
    MemoryBounds bounds;
    // Storage already held is added to what is available before the least bound is taken, since
    // the budget covers it too.
    uint64_t held, expected;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

// Sets the physical size alone. The other fields keep their defaults, which must not act as a
// bound, or the first case would get less than half the machine.
MemoryBounds Machine(uint64_t physical) {
    MemoryBounds b;
    b.physical = physical;
    return b;
}

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, IsTheLeastBound) { EXPECT_EQ(BudgetOf(GetParam().bounds, GetParam().held), GetParam().expected); }

// Takes the bounds by value and returns the changed copy, so calls can be nested to set several
// fields and k24 stays as it is for the next case.
MemoryBounds With(MemoryBounds b, uint64_t MemoryBounds::*field, uint64_t value) {
    b.*field = value;
    return b;
}

const MemoryBounds k24 = Machine(24 * GiB);

// Each limit counts as limit less use: 1600 MiB with 600 MiB used leaves 1000 MiB, and less the
// room 872 MiB. Where use exceeds the limit, or the rest is smaller than the room, the result must
// be 0, as an unsigned difference would wrap to a huge budget. With 12 GiB available and 4 GiB
// held the sum passes half the machine, so 12 GiB stands. In the last case the address space
// decides, with 9 - 4 = 5 GiB against 6 and 8.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Budget,
    ::testing::Values(
        BudgetCase{"no bound: half the machine", k24, 0, 12 * GiB},
        BudgetCase{"what others leave", With(k24, &MemoryBounds::available, 3 * GiB), 0, 3 * GiB - kRoom},
        BudgetCase{"address space", With(With(k24, &MemoryBounds::addressLimit, 1600 * MiB), &MemoryBounds::addressUsed, 600 * MiB), 0, 1000 * MiB - kRoom},
        BudgetCase{"data", With(With(k24, &MemoryBounds::dataLimit, 2 * GiB), &MemoryBounds::dataUsed, GiB), 0, GiB - kRoom},
        BudgetCase{"control group", With(k24, &MemoryBounds::groupLeft, 5 * GiB), 0, 5 * GiB - kRoom},
        BudgetCase{"a limit already passed", With(With(k24, &MemoryBounds::addressLimit, GiB), &MemoryBounds::addressUsed, 2 * GiB), 0, 0},
        BudgetCase{"less than the room", With(k24, &MemoryBounds::groupLeft, kRoom / 2), 0, 0},
        BudgetCase{"storage held counts as free", With(k24, &MemoryBounds::available, GiB), GiB, 2 * GiB - kRoom},
        BudgetCase{"but not beyond half the machine", With(k24, &MemoryBounds::available, 12 * GiB), 4 * GiB, 12 * GiB},
        BudgetCase{"the least of several", With(With(With(With(k24, &MemoryBounds::available, 8 * GiB), &MemoryBounds::groupLeft, 6 * GiB),
                                                     &MemoryBounds::addressLimit, 9 * GiB), &MemoryBounds::addressUsed, 4 * GiB),
                   0, 5 * GiB - kRoom}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, and the names
        // must be unique. A new case therefore needs a name that still differs from the others
        // once its spaces and signs have become underscores.
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });


TEST(GroupMemoryLeft, UnifiedTreeTakesTheTightestGroupAboveToo) {
    FakeSystem sys("memory-test");
    sys.Put("/proc/self/cgroup", "0::/user.slice/session.scope\n");
    sys.Put("/proc/self/mountinfo", "35 24 0:30 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
    // The session may use 4 GiB, its slice only 3 GiB in all, of which 1 GiB is in use and 256 MiB idle file pages.
    sys.Put("/sys/fs/cgroup/user.slice/session.scope/memory.max", std::to_string(4 * GiB) + "\n");
    sys.Put("/sys/fs/cgroup/user.slice/session.scope/memory.current", std::to_string(GiB / 2) + "\n");
    sys.Put("/sys/fs/cgroup/user.slice/memory.max", std::to_string(3 * GiB) + "\n");
    sys.Put("/sys/fs/cgroup/user.slice/memory.current", std::to_string(GiB) + "\n");
    sys.Put("/sys/fs/cgroup/user.slice/memory.stat", "anon 100\nfile 300\ninactive_file " + std::to_string(256 * MiB) + "\n");
    // The slice leaves 3 - 1 = 2 GiB, and its idle file pages count as free, which makes 2.25 GiB.
    // The session alone would leave 3.5 GiB, so the group above decides.
    EXPECT_EQ(GroupMemoryLeft(sys.Proc(), sys.Root()), 2 * GiB + 256 * MiB);
    // "max": no limit there.
    sys.Put("/sys/fs/cgroup/user.slice/memory.max", "max\n");
    // With no limit on the slice, the session's own 4 - 0.5 = 3.5 GiB remains.
    EXPECT_EQ(GroupMemoryLeft(sys.Proc(), sys.Root()), 4 * GiB - GiB / 2);
}

TEST(GroupMemoryLeft, MemoryControllerOfItsOwn) {
    FakeSystem sys("memory-test");
    // Only the line that names the memory controller gives the group here. The cpu line and the
    // one with the empty controller list both point at "/", where j1 would be missed.
    sys.Put("/proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/jobs/j1\n0::/\n");
    sys.Put("/proc/self/mountinfo",
            "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
            "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
            "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n");
    sys.Put("/sys/fs/cgroup/memory/jobs/j1/memory.limit_in_bytes", std::to_string(2 * GiB));
    sys.Put("/sys/fs/cgroup/memory/jobs/j1/memory.usage_in_bytes", std::to_string(GiB));
    // In this layout total_inactive_file is what counts as free, not the plain inactive_file: the
    // expected sum is 2 GiB - 1 GiB + 1 MiB, without the 7 bytes.
    sys.Put("/sys/fs/cgroup/memory/jobs/j1/memory.stat", "cache 5\ninactive_file 7\ntotal_inactive_file " + std::to_string(MiB) + "\n");
    // This limit is 2^63 - 4096, so the top group leaves far more than j1 does, even with 10 GiB
    // in use.
    sys.Put("/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
    sys.Put("/sys/fs/cgroup/memory/memory.usage_in_bytes", std::to_string(10 * GiB));
    EXPECT_EQ(GroupMemoryLeft(sys.Proc(), sys.Root()), GiB + MiB);
}

TEST(GroupMemoryLeft, NoGroupsNoBound) {
    FakeSystem sys("memory-test");
    sys.Put("/proc/self/cgroup", "0::/\n");
    sys.Put("/proc/self/mountinfo", "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    // The group exists but has no memory files, which means no bound rather than a bound of 0.
    EXPECT_EQ(GroupMemoryLeft(sys.Proc(), sys.Root()), kNoBound);
    // A proc folder that does not exist gives the same answer.
    EXPECT_EQ(GroupMemoryLeft(sys.Root() + "/nowhere", sys.Root()), kNoBound);
}

// The process's own limits, read when the budget is asked for.
TEST(MemoryBounds, AddressSpaceLimitOfThisProcess) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    const uint64_t used = ReadMemoryBounds().addressUsed;
    ASSERT_GT(used, 0u);
    rlimit lowered = old;
    // The limit is set relative to the present use, so the process keeps 1 GiB to grow in and can
    // go on running.
    lowered.rlim_cur = rlim_t(used + GiB);
    // A soft limit cannot be raised above the hard one, so setrlimit would fail here.
    if (old.rlim_max != RLIM_INFINITY && lowered.rlim_cur > old.rlim_max) GTEST_SKIP() << "the hard limit is lower";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    const MemoryBounds b = ReadMemoryBounds();
    const uint64_t budget = MemoryBudget();
    // Both readings are taken under the lowered limit and checked only after the old one is back,
    // so no check runs while memory is short.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(b.addressLimit, used + GiB);
    // About 1 GiB less the room is expected. The range is wide because the address space in use
    // can change between the readings.
    EXPECT_LE(budget, GiB);
    EXPECT_GT(budget, GiB / 2);
    EXPECT_EQ(ReadMemoryBounds().addressLimit, old.rlim_cur == RLIM_INFINITY ? kNoBound : uint64_t(old.rlim_cur));
}

TEST(MemoryBounds, SetBudgetWinsUntilReset) {
    SetMemoryBudget(12345);
    EXPECT_EQ(MemoryBudget(), 12345u);
    // Zero is not a budget of nothing: it drops the set value, and the budget is worked out from
    // the bounds again.
    SetMemoryBudget(0);
    // What other programs leave moves between the two readings.
    const double now = double(MemoryBudget()), bounds = double(BudgetOf(ReadMemoryBounds(), 0));
    EXPECT_NEAR(now, bounds, double(uint64_t(256) << 20));
    EXPECT_NE(MemoryBudget(), 12345u);
}

}  // namespace
