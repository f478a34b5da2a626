#pragma once
// A window's telemetry as the exporter takes it: the host clock's closed
// interaction with its summary becomes an interaction record, its rollup a
// list of entries with their quantile estimates, and the senders hand both
// to the process's exporter.

#include <memory>

#include "kelp/tooling/interaction/records.h"
#include "kelp/windows/host_timing.h"
#include "kelp/windows/interaction_rollup.h"
#include "kelp/windows/telemetry_env.h"

namespace kelp::tooling::interaction::exporter {

std::unique_ptr<InteractionRecord> interaction_record(const windows::InteractionReport& report);

// The upper bound of the bucket where the running count reaches the rank of
// `q`, never above the largest value seen.
double quantile(const windows::rollup::Entry& entry, double q);
RollupMessage rollup_message(const windows::RollupBatch& batch);

// Senders that hand a window's records to the exporter.
windows::TelemetrySenders exporter_senders();

}  // namespace kelp::tooling::interaction::exporter
