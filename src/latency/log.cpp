#include "latency/log.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "latency/account_scope.h"
#include "main/data_dir.h"

namespace talvo::latency {

void LatencyLog::submit(Sample sample, const std::optional<std::string>& account_id) {
  if (!sample.validate()) return;
  auto scope = account_scope(account_id);
  if (!scope) return;
  if (!sender_.try_send(StoreCommand{std::move(*scope), std::make_unique<Sample>(std::move(sample))})) {
    std::fprintf(stderr, "Latency queue is full; one diagnostic sample was dropped.\n");
  }
}

void LatencyLog::poll(const std::optional<std::string>& scope, std::shared_ptr<LatencyService> service,
                      const std::optional<std::string>& account_id) {
  std::optional<UploadTarget> target;
  if (scope && service) target = UploadTarget{*scope, std::move(service)};
  const std::optional<std::string> target_scope = target ? std::optional(target->scope) : std::nullopt;
  if (target_scope == last_scope_) return;
  if (sender_.try_send(TargetCommand{std::move(target), account_id})) last_scope_ = target_scope;
}

LatencyLog start_latency_writer() {
  auto [sender, receiver] = bounded_channel<LatencyCommand>(kLatencyQueue);
  std::optional<std::filesystem::path> path;
  if (auto dir = main::app_data_dir()) path = *dir / "latency.json";
  try {
    std::thread(run_latency_writer, std::move(receiver), LatencyWriter(std::move(path), WriterClocks::system())).detach();
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
  return LatencyLog(std::move(sender));
}

}  // namespace talvo::latency
