#include "numerics/ControlGroups.h"

#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Tree {
    bool unified;         // one tree for every controller
    std::string root;     // of the tree that is mounted
    std::string mountAt;  // where
};

bool Lists(const std::string& commaList, const std::string& name) {
    return ("," + commaList + ",").find("," + name + ",") != std::string::npos;
}

// The first two words of a file as numbers; false where they are not
// ("max": no limit).
bool TwoNumbers(const std::string& file, double& first, double& second) {
    std::ifstream in(file);
    return bool(in >> first >> second);
}

bool OneNumber(const std::string& file, double& value) {
    std::ifstream in(file);
    return bool(in >> value);
}

}  // namespace

void ForEachControlGroup(const std::string& controller,
                         const std::function<void(const std::string& dir, bool unified)>& visit,
                         const std::string& procRoot, const std::string& fsRoot) {
    // The trees mounted: the unified one, and the controller's own.
    std::vector<Tree> mounted;
    std::ifstream mounts(procRoot + "/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, at, word;
        fields >> id >> parent >> device >> root >> at;
        while (fields >> word && word != "-") {
        }
        std::string type, source, options;
        fields >> type >> source >> options;
        if (type == "cgroup2") mounted.push_back({true, root, at});
        if (type == "cgroup" && Lists(options, controller)) mounted.push_back({false, root, at});
    }
    std::ifstream groups(procRoot + "/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "id:controllers:path"; the unified tree has no controllers listed.
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
        const bool unified = controllers.empty();
        if (!unified && !Lists(controllers, controller)) continue;
        for (const Tree& tree : mounted) {
            if (tree.unified != unified) continue;
            std::string relative = path;
            if (tree.root != "/" && relative.compare(0, tree.root.size(), tree.root) == 0)
                relative.erase(0, tree.root.size());
            // The group and each group above it up to the tree's top: each limit holds.
            for (std::string dir = relative;;) {
                while (!dir.empty() && dir.back() == '/') dir.pop_back();
                visit(fsRoot + tree.mountAt + dir, unified);
                if (dir.empty()) break;
                dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
            }
        }
    }
}

double GroupCpuQuota(const std::string& procRoot, const std::string& fsRoot) {
    double tightest = 0;
    ForEachControlGroup(
        "cpu",
        [&tightest](const std::string& dir, bool unified) {
            // cpu.max: "QUOTA PERIOD" or "max PERIOD"; cfs_quota_us is -1 without a quota.
            double quota = 0, period = 0;
            const bool set = unified ? TwoNumbers(dir + "/cpu.max", quota, period)
                                     : OneNumber(dir + "/cpu.cfs_quota_us", quota) &&
                                           OneNumber(dir + "/cpu.cfs_period_us", period);
            if (!set || quota <= 0 || period <= 0) return;
            const double cpus = quota / period;
            if (tightest == 0 || cpus < tightest) tightest = cpus;
        },
        procRoot, fsRoot);
    return tightest;
}

int CpusAllowed(int affinityCpus, double quota) {
    int cpus = affinityCpus;
    // A fraction of a CPU still runs a thread of its own now and then.
    if (quota > 0 && std::ceil(quota) < cpus) cpus = int(std::ceil(quota));
    return cpus < 1 ? 1 : cpus;
}

int AffinityCpus() {
    // Masks as large as the kernel may hand back: machines with more CPUs
    // than CPU_SETSIZE exist.
    for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return count < 1 ? 1 : count;
    }
    return 1;
}

int UsableCpus() {
    if (const char* forced = std::getenv("NEWTON_GAUSS_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && count >= 1 && count <= 1024) return int(count);
    }
    return CpusAllowed(AffinityCpus(), GroupCpuQuota());
}
