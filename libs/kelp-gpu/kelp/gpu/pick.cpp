/*
 * Chooses the GPU adapter and explains the choice in one log line. `pick_adapter` tries a named
 * adapter, a power preference, the compositor's GPU and then the lowest power, and the first rule
 * that yields an adapter wins. Its flag and count go on to `choice_line`, which decides whether
 * the choice is worth printing. Adapters that cannot present to the given surface are passed over
 * in every rule.
 */
#include "kelp/gpu/pick.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <unicode/unistr.h>

#include "base/ascii.h"
#include "base/environment.h"
#include "kelp/gpu/adapter_choice.h"

namespace kelp::gpu {
namespace {

std::optional<std::string> env(const char* name) {
  const auto value = base::environment_variable(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Adapter names may hold letters beyond ASCII, so case is folded by ICU on both sides of the
// comparison.
std::string unicode_lower(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
  return out;
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Without a surface there is nothing to present to, so every adapter qualifies.
bool presents(const Surface* surface, const vk::Adapter& adapter) {
  return surface == nullptr || surface->can_present(adapter);
}

}  // namespace

int type_rank(vk::DeviceType t) {
  switch (t) {
    case vk::DeviceType::IntegratedGpu: return 0;
    case vk::DeviceType::DiscreteGpu: return 1;
    case vk::DeviceType::VirtualGpu: return 2;
    case vk::DeviceType::Other: return 3;
    case vk::DeviceType::Cpu: return 4;
  }
  // Reached only by a value outside the enumerators, which then ranks like Other.
  return 3;
}

const AdapterEnv& AdapterEnv::process() {
  // Initialised once, even when several threads call first; later changes to the environment are
  // not seen.
  static const AdapterEnv e{
      .adapter_name = env(ADAPTER_NAME_VAR),
      .power_pref = env(POWER_PREF_VAR),
      .gpu_log = env("KELP_GPU_LOG"),
  };
  return e;
}

// An empty value also counts as asking: only an unset variable or exactly "0" keeps the lines off.
bool gpu_log_asked(const std::optional<std::string>& gpu_log) { return gpu_log.has_value() && *gpu_log != "0"; }

bool gpu_log_on() { return gpu_log_asked(AdapterEnv::process().gpu_log); }

const char* reason_text(ChoiceReason reason) {
  switch (reason) {
    case ChoiceReason::Named: return ADAPTER_NAME_VAR;
    case ChoiceReason::PowerPreference: return POWER_PREF_VAR;
    case ChoiceReason::CompositorGpu: return "the compositor's GPU";
    case ChoiceReason::LowestPower: break;
  }
  return "lowest power";
}

std::expected<vk::Adapter, std::string> request_adapter(const std::vector<vk::Adapter>& adapters,
                                                         PowerPreference preference, const Surface* surface) {
  // Holds pointers into `adapters`; only the winner is copied, on return.
  std::vector<const vk::Adapter*> fit;
  for (const auto& a : adapters) {
    if (presents(surface, a)) fit.push_back(&a);
  }
  if (fit.empty()) return std::unexpected(std::string("no Vulkan adapter fits the request"));
  auto rank = [preference](const vk::Adapter* a) {
    const int r = type_rank(a->info.device_type);
    // High swaps the first two ranks, so discrete becomes 0 and integrated 1, while virtual, other
    // and CPU devices keep 2, 3 and 4.
    if (preference == PowerPreference::High) return r == 1 ? 0 : (r == 0 ? 1 : r);
    return r;
  };
  // None keeps the enumeration order and takes the first that fits. The sort is stable, so
  // adapters of equal rank keep that order too.
  if (preference != PowerPreference::None) {
    std::stable_sort(fit.begin(), fit.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
  }
  return *fit.front();
}

// Takes the first of the three modes, in the order listed, that the surface offers on this
// adapter; nullopt means it offers none of them.
std::optional<AlphaMode> translucent_alpha_mode(const Surface& surface, const vk::Adapter& adapter) {
  const auto modes = surface.alpha_modes(adapter);
  for (const AlphaMode wanted : {AlphaMode::PreMultiplied, AlphaMode::PostMultiplied, AlphaMode::Inherit}) {
    if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
  }
  return std::nullopt;
}

std::expected<Picked, std::string> pick_adapter(const PickInputs& in) {
  Picked out;
  out.choice.compositor_gpu = in.compositor_gpu;
  // Named adapter.
  if (in.env.adapter_name) {
    const std::string wanted = unicode_lower(*in.env.adapter_name);
    // Set before the search, so a name that matches nothing still counts as a preference when the
    // log line is decided.
    out.preference_involved = true;
    out.count = in.adapters.size();
    for (const auto& a : in.adapters) {
      if (presents(in.surface, a) && unicode_lower(a.info.name).find(wanted) != std::string::npos) {
        out.choice.adapter = a;
        out.choice.reason = ChoiceReason::Named;
        return out;
      }
    }
    // An unmatched name is no error: the message is kept for the caller and the next rules decide.
    out.lines.push_back(std::string("kelp: no GPU adapter matches ") + ADAPTER_NAME_VAR + "=" + *in.env.adapter_name +
                        "; choosing as usual");
  }
  // Power preference.
  if (in.env.power_pref) {
    const std::string p = ascii_lower(*in.env.power_pref);
    // Stays empty for a word other than the three, and the choice then falls through to the next
    // rule. "HIGH" is read as "high".
    std::optional<PowerPreference> pref;
    if (p == "low") pref = PowerPreference::Low;
    if (p == "high") pref = PowerPreference::High;
    if (p == "none") pref = PowerPreference::None;
    if (pref) {
      auto a = request_adapter(in.adapters, *pref, in.surface);
      if (!a) return std::unexpected("no GPU adapter: " + a.error());
      out.choice.adapter = *a;
      out.choice.reason = ChoiceReason::PowerPreference;
      return out;
    }
  }
  // The compositor's GPU.
  if (in.compositor_gpu) {
    // Software devices are left out, so one GPU beside a CPU device counts as 1 and does not reach
    // the two that `choice_line` wants. This replaces the count set by an unmatched name.
    out.count = static_cast<std::size_t>(std::count_if(in.adapters.begin(), in.adapters.end(), [](const auto& a) {
      return a.info.device_type != vk::DeviceType::Cpu;
    }));
    out.preference_involved = true;
    // An adapter's bus id can be empty as well, and an empty id here would match it by accident.
    if (!in.compositor_gpu->empty()) {
      // The first pass accepts only the Vulkan backend and the second any, so a Vulkan adapter on
      // the compositor's GPU wins even when another backend lists that GPU earlier.
      for (const bool vulkan_only : {true, false}) {
        for (const auto& a : in.adapters) {
          if (!presents(in.surface, a)) continue;
          if (!base::equals_ignoring_ascii_case(a.info.pci_bus_id, *in.compositor_gpu)) continue;
          if (vulkan_only && a.info.backend != vk::Backend::Vulkan) continue;
          out.choice.adapter = a;
          out.choice.reason = ChoiceReason::CompositorGpu;
          return out;
        }
      }
    }
  }
  // Lowest power.
  auto a = request_adapter(in.adapters, PowerPreference::Low, in.surface);
  if (!a) return std::unexpected("no GPU adapter: " + a.error());
  out.choice.adapter = *a;
  out.choice.reason = ChoiceReason::LowestPower;
  return out;
}

std::optional<std::string> choice_line(const AdapterChoice& choice, bool preference_involved, std::size_t count,
                                       const std::optional<std::string>& gpu_log) {
  // A preference prints the line only where there was something to choose from: with two adapters
  // it appears, with one it does not unless the log was asked for.
  if (!gpu_log_asked(gpu_log) && !(preference_involved && count >= 2)) return std::nullopt;
  const auto& info = choice.adapter.info;
  std::string line = "kelp: GPU " + info.name + " (" + LAYER_NAME + "; " + std::string(vk::backend_name(info.backend)) +
                     ", " + std::string(vk::device_type_name(info.device_type));
  if (!info.pci_bus_id.empty()) line += ", " + info.pci_bus_id;
  line += std::string("): ") + reason_text(choice.reason);
  if (choice.compositor_gpu) line += "; compositor on " + *choice.compositor_gpu;
  return line;
}

const AdapterChoice& log_adapter_choice(const AdapterChoice& choice, bool preference_involved, std::size_t count) {
  static std::atomic<bool> logged{false};  // gpu::log_adapter_once
  if (const auto line = choice_line(choice, preference_involved, count, AdapterEnv::process().gpu_log)) {
    // The flag is set only when there is a line to print, so an earlier silent choice does not use
    // up the one printing. The exchange lets a single thread through.
    if (!logged.exchange(true)) std::fprintf(stderr, "%s\n", line->c_str());
  }
  return choice;
}

const vk::Adapter& choose_for_surface(const std::vector<vk::Adapter>& adapters, const Surface& surface,
                                      const AdapterChoice& choice) {
  return transparent_adapter(adapters, surface, {.preferred = &choice.adapter, .compositor_gpu = choice.compositor_gpu});
}

vk::Limits device_limits(const vk::AdapterInfo& adapter) {
  const vk::Limits& a = adapter.limits;
  // All or nothing: an adapter with 16 variables and 8 attachments but only 16352 bytes of
  // workgroup storage gets the whole lower set, so 15 variables and 4 attachments. Larger adapters
  // are held to the upper set. The texture dimensions, offset alignments and timestamp period are
  // passed on as the adapter reports them.
  const bool full = a.max_inter_stage_shader_variables >= 16 && a.max_color_attachments >= 8 &&
                    a.max_compute_workgroup_storage_size >= 16384;
  return vk::Limits{
      .max_texture_dimension_1d = a.max_texture_dimension_1d,
      .max_texture_dimension_2d = a.max_texture_dimension_2d,
      .max_texture_dimension_3d = a.max_texture_dimension_3d,
      .min_uniform_buffer_offset_alignment = a.min_uniform_buffer_offset_alignment,
      .min_storage_buffer_offset_alignment = a.min_storage_buffer_offset_alignment,
      .max_inter_stage_shader_variables = full ? 16u : 15u,
      .max_color_attachments = full ? 8u : 4u,
      .max_compute_workgroup_storage_size = full ? 16384u : 16352u,
      .max_storage_buffers_per_shader_stage = full ? 8u : 4u,
      .max_uniform_buffer_binding_size = full ? 65536u : 16384u,
      .timestamp_period = a.timestamp_period,
  };
}

}  // namespace kelp::gpu
