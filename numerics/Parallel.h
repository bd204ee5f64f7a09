#pragma once
// Runs one piece of work on each of two threads: the caller and a helper
// thread kept for the program's lifetime, under the same floating-point policy.
#include <cstddef>
#include <functional>

// Calls part(0) on a helper thread and part(1) on the calling thread and
// returns when both are done. `part` must not throw.
void RunOnTwoThreads(const std::function<void(int)>& part);
