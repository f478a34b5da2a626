#pragma once
// Adapter choice: the name and power-preference variables, the compositor's GPU,
// the low-power rule, the once-per-process choice line, and the move of a
// translucent surface to an adapter that can show translucent pixels.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kelp/gpu/surface.h"
#include "kelp/gpu/vk/instance.h"

namespace kelp::gpu {

// The GPU layer's variables and its short name.
inline constexpr const char* ADAPTER_NAME_VAR = "KELP_GPU_ADAPTER_NAME";
inline constexpr const char* POWER_PREF_VAR = "KELP_GPU_POWER_PREF";
inline constexpr const char* LAYER_NAME = "kelp-vk";

// What the choice reads from the environment (read once per process by `process`).
struct AdapterEnv {
  std::optional<std::string> adapter_name;
  std::optional<std::string> power_pref;
  std::optional<std::string> gpu_log;  // KELP_GPU_LOG
  static const AdapterEnv& process();
};

// Whether KELP_GPU_LOG asks for the GPU lines: set, and not "0".
bool gpu_log_asked(const std::optional<std::string>& gpu_log);
// The same for this process's environment.
bool gpu_log_on();

enum class ChoiceReason { Named, PowerPreference, CompositorGpu, LowestPower };
const char* reason_text(ChoiceReason reason);

struct AdapterChoice {
  std::optional<std::string> compositor_gpu;
  vk::Adapter adapter;
  ChoiceReason reason = ChoiceReason::LowestPower;
};

enum class PowerPreference { None, Low, High };

// The inputs of one choice; `lines` collects what would be printed, in order.
struct PickInputs {
  std::vector<vk::Adapter> adapters;  // every adapter, in enumeration order
  const Surface* surface = nullptr;
  AdapterEnv env;
  std::optional<std::string> compositor_gpu;
};

// The GPU layer's own request for an adapter by power preference.
std::expected<vk::Adapter, std::string> request_adapter(const std::vector<vk::Adapter>& adapters,
                                                         PowerPreference preference, const Surface* surface);

std::optional<AlphaMode> translucent_alpha_mode(const Surface& surface, const vk::Adapter& adapter);

struct Picked {
  AdapterChoice choice;
  bool preference_involved = false;
  std::size_t count = 0;
  std::vector<std::string> lines;  // lines printed on the way (a name that matched nothing)
};
std::expected<Picked, std::string> pick_adapter(const PickInputs& inputs);

// The choice line, or none when the rules say not to print it.
std::optional<std::string> choice_line(const AdapterChoice& choice, bool preference_involved, std::size_t count,
                                       const std::optional<std::string>& gpu_log);
// Prints the choice line on standard error the first time one qualifies in the process.
const AdapterChoice& log_adapter_choice(const AdapterChoice& choice, bool preference_involved, std::size_t count);

const vk::Adapter& choose_for_surface(const std::vector<vk::Adapter>& adapters, const Surface& surface,
                                      const AdapterChoice& choice);

// The device limits to request of `adapter`.
vk::Limits device_limits(const vk::AdapterInfo& adapter);

// The order adapters of equal standing are preferred in: integrated first, the
// software device last.
int type_rank(vk::DeviceType t);

}  // namespace kelp::gpu
