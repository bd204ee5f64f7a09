// Prints the pool's workers and the threads the process runs besides its
// main one, once the pool has run a fork and a task: the pool's size as a
// process started from outside sees it.
#include <dirent.h>

#include <cstdio>

#include "numerics/Parallel.h"

int main() {
    const int workers = WorkerCount();
    RunOnWorkers([](int) {});
    StartOnWorker([] {});
    WaitForWorker();
    int threads = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++threads;
        closedir(tasks);
    }
    std::printf("%d %d\n", workers, threads - 1);
    return 0;
}
