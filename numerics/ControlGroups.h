#pragma once
// The control groups this process is in, as the system tells them in /proc
// and the mounted group trees, and the CPUs the process may use. Plain C++.
#include <functional>
#include <string>

// Calls `visit` for the folder of each group of this process that a limit
// of `controller` ("memory", "cpu") may sit in: its own group and every group
// above it up to the tree's top, in the unified tree and in the
// controller's own tree where one is mounted. `procRoot` holds self/cgroup
// and self/mountinfo; the mount points in it are under `fsRoot`.
void ForEachControlGroup(const std::string& controller,
                         const std::function<void(const std::string& dir, bool unified)>& visit,
                         const std::string& procRoot = "/proc", const std::string& fsRoot = "");

// The CPU time the groups allow, in CPUs (1.5: one and a half CPUs' worth
// of every period), the tightest of them; 0 where no group sets a quota.
double GroupCpuQuota(const std::string& procRoot = "/proc", const std::string& fsRoot = "");

// How many threads may run at once: the CPUs in the affinity mask, no more
// than the quota allows rounded up (0: no quota), and at least one.
int CpusAllowed(int affinityCpus, double quota);

// The CPUs the calling thread's affinity mask holds (sched_getaffinity), at
// least one.
int AffinityCpus();

// The number of threads the program's long work runs on: NEWTON_GAUSS_THREADS
// where it is set to a number from 1 on, else CpusAllowed for this process.
int UsableCpus();
