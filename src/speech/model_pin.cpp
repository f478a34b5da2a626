/*
 * Builds the model's addresses, size and digest from build-time macros, and lets a replacement
 * stored under a mutex take precedence for the whole process. Callers get a copy, so a later
 * replacement does not alter the sources they already hold.
 */
#include "speech/model_pin.h"

#include <mutex>
#include <optional>

namespace talvo::speech {
namespace {

std::mutex override_lock;
std::optional<ModelSources> override_sources;

}  // namespace

ModelSources built_in_model_sources() {
  ModelSources s;
  const std::string hub = TALVO_SPEECH_MODEL_HUB;
  const std::string repository = TALVO_SPEECH_MODEL_REPOSITORY;
  const std::string revision = TALVO_SPEECH_MODEL_REVISION;
  const std::string folder = TALVO_SPEECH_MODEL_FOLDER;
  // With any of these three parts empty, hub_url stays empty, which marks the hub as not
  // configured.
  if (!hub.empty() && !repository.empty() && !revision.empty()) {
    s.hub_url = hub + "/" + repository + "/resolve/" + revision + "/" + std::string(kModelFileName);
  }
  if (!folder.empty()) s.service_url = folder + "/" + std::string(kModelFileName);
  s.size = TALVO_SPEECH_MODEL_SIZE;
  s.sha256 = TALVO_SPEECH_MODEL_SHA256;
  return s;
}

ModelSources model_sources() {
  std::lock_guard lock(override_lock);
  if (override_sources) return *override_sources;
  return built_in_model_sources();
}

void set_model_sources_for_tests(ModelSources sources) {
  std::lock_guard lock(override_lock);
  override_sources = std::move(sources);
}

}  // namespace talvo::speech
