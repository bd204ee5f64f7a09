/*
 * Tracks each thread's current job through nested scopes.
 */
#include "numerics/Job.h"

namespace {
thread_local Job* t_job = nullptr;
}

Job* CurrentJob() { return t_job; }

JobScope::JobScope(Job* job) : previous_(t_job) { t_job = job; }

// Scopes must end innermost first.
JobScope::~JobScope() { t_job = previous_; }
