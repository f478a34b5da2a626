#pragma once
// Whether the machine's run queue is saturated (the one-minute load average
// at least the number of processors), sampled at most every 5 seconds for
// the process; slow interactions that met it waited for the scheduler.

namespace kelp::tooling::perf_warn::runq {

bool sample();

}  // namespace kelp::tooling::perf_warn::runq
