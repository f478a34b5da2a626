/*
 * Keeps numbers in an in-memory JSON object and rewrites the whole file on each set. The object
 * changes before the write, so after a failed save the new value is still read back.
 */
#include "kelp/el/prefs.h"

#include <cmath>
#include <cstdint>

#include "base/file_replacement.h"

namespace kelp::el {
namespace {

std::optional<float> number_to_f32(const json::Value& value) {
  const std::optional<double> number = value.as_f64();
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

}  // namespace

std::optional<float> Prefs::get_f32(std::string_view key) const {
  const auto it = values.find(std::string(key));
  if (it == values.end()) return std::nullopt;
  return number_to_f32(it->second);
}

std::expected<void, base::Error> Prefs::set_f32(std::string_view key, float value) {
  // JSON has no infinity or NaN, hence the null, which get_f32 reads as absent. Widening to double
  // is exact, so narrowing on read returns the same float.
  values.insert_or_assign(std::string(key),
                          std::isfinite(value) ? json::Value(static_cast<double>(value)) : json::Value(nullptr));
  return save();
}

std::expected<void, base::Error> Prefs::save() const {
  std::string text;
  json::Value(values).to_json(text);
  if (auto written = base::replace_file(file_, text); !written) {
    return std::unexpected(written.error().context("Could not save the preferences to " + file_.string() + "."));
  }
  return {};
}

}  // namespace kelp::el
