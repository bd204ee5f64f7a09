// Prints the pool's workers and the threads of the process that bear the
// workers' name once the pool has run a fork and a task: the pool's size as
// a process started from outside sees it.
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "numerics/Parallel.h"

int main() {
    const int workers = WorkerCount();
    RunOnWorkers([](int) {});
    StartOnWorker([] {});
    WaitForWorker();
    int named = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
            if (name == kWorkerName) ++named;
        }
        closedir(tasks);
    }
    std::printf("%d %d\n", workers, named);
    return 0;
}
