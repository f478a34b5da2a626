/*
 * Checks how an adapter is picked for a window that may need transparency: the alpha mode taken
 * from those offered, the conditions an adapter must meet, and the final choice among several.
 * Adapters are built by hand and a fake surface answers for them by name, so no GPU is involved. A
 * name used in a test must therefore match its key in the surface's modes.
 */
#include "kelp/commit/adapter_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace kelp::gpu {
namespace {

vk::Adapter adapter(std::string name, vk::DeviceType type, std::uint64_t features = 0) {
  vk::Adapter a;
  a.info.name = std::move(name);
  a.info.device_type = type;
  a.info.web_features = features;
  return a;
}

// A surface as a window host reports it: per adapter name, presentable and the alpha
// modes it offers.
class HostSurface final : public Surface {
 public:
  std::map<std::string, std::vector<AlphaMode>> modes;
  // Names in the order they were queried, repeats included; mutable because alpha_modes is const.
  mutable std::vector<std::string> asked;
  // An entry in modes is what makes an adapter presentable, even one with an empty list.
  bool can_present(const vk::Adapter& a) const override { return modes.contains(a.info.name); }
  std::vector<AlphaMode> alpha_modes(const vk::Adapter& a) const override {
    asked.push_back(a.info.name);
    const auto it = modes.find(a.info.name);
    return it == modes.end() ? std::vector<AlphaMode>{} : it->second;
  }
};

TEST(TransparentAdapter, TranslucentModesInOrderOfPreference) {
  struct Case {
    std::vector<AlphaMode> offered;
    std::optional<AlphaMode> mode;
  };
  const vk::Adapter a = adapter("gpu", vk::DeviceType::DiscreteGpu);
  // Both multiplied modes win over an Inherit listed before them, so preference decides and not
  // the order offered. Opaque alone gives no mode.
  for (const Case& c : std::vector<Case>{{{AlphaMode::Opaque}, std::nullopt},
                                         {{AlphaMode::Inherit, AlphaMode::PostMultiplied}, AlphaMode::PostMultiplied},
                                         {{AlphaMode::Inherit, AlphaMode::PreMultiplied}, AlphaMode::PreMultiplied},
                                         {{AlphaMode::Opaque, AlphaMode::Inherit}, AlphaMode::Inherit}}) {
    HostSurface s;
    s.modes["gpu"] = c.offered;
    EXPECT_EQ(translucent_alpha_mode(s, a), c.mode);
  }
}

TEST(TransparentAdapter, SuitsNeedsPresentFeaturesAndTransparency) {
  HostSurface s;
  s.modes["opaque"] = {AlphaMode::Opaque};
  s.modes["clear"] = {AlphaMode::PreMultiplied};
  const vk::Adapter opaque = adapter("opaque", vk::DeviceType::DiscreteGpu, 0b11);
  const vk::Adapter clear = adapter("clear", vk::DeviceType::DiscreteGpu, 0b01);
  const vk::Adapter absent = adapter("absent", vk::DeviceType::DiscreteGpu, 0b11);
  // The same adapter and needs pass or fail on the last argument alone, which asks for
  // transparency.
  EXPECT_TRUE(adapter_suits(opaque, s, {0b11, 0}, false));
  EXPECT_FALSE(adapter_suits(opaque, s, {0b11, 0}, true));
  EXPECT_TRUE(adapter_suits(clear, s, {0b01, 0}, true));
  EXPECT_FALSE(adapter_suits(clear, s, {0b10, 0}, true)) << "a missing feature bit";
  EXPECT_FALSE(adapter_suits(clear, s, {0, 0b1}, false)) << "a missing capability bit";
  // Its feature bits are full and the needs are empty, so only the lack of a modes entry can rule
  // it out.
  EXPECT_FALSE(adapter_suits(absent, s, {}, false)) << "cannot present";
}

TEST(TransparentAdapter, Choice) {
  // The discrete adapter stands before the integrated one, so picking the integrated one later
  // shows a ranking by type rather than list position.
  const std::vector<vk::Adapter> all{adapter("Discrete One", vk::DeviceType::DiscreteGpu),
                                     adapter("Integrated", vk::DeviceType::IntegratedGpu),
                                     adapter("llvmpipe", vk::DeviceType::Cpu),
                                     adapter("Opaque Only", vk::DeviceType::IntegratedGpu)};
  HostSurface s;
  s.modes = {{"Discrete One", {AlphaMode::PreMultiplied}},
             {"Integrated", {AlphaMode::Inherit}},
             {"llvmpipe", {AlphaMode::PreMultiplied}},
             {"Opaque Only", {AlphaMode::Opaque}}};
  // A transparent preferred adapter is taken without looking at the others.
  EXPECT_EQ(&transparent_adapter(all, s, {std::nullopt, &all[0]}), &all[0]);
  // Has to run before the next choice, since asked keeps growing over the calls on this surface.
  EXPECT_EQ(s.asked, std::vector<std::string>{"Discrete One"});
  // From an opaque one: integrated before discrete; never the CPU adapter.
  EXPECT_EQ(&transparent_adapter(all, s, {std::nullopt, &all[3]}), &all[1]);
  // A requested name, matched ignoring letter case, keeps only that adapter.
  EXPECT_EQ(&transparent_adapter(all, s, {"discrete one", &all[3]}), &all[0]);
  // A prefix of "Discrete One" is not a match, and the fallback is returned although it is opaque.
  EXPECT_EQ(&transparent_adapter(all, s, {"discrete", &all[3]}), &all[3]) << "no match: the preferred one";
  // A CPU adapter is a candidate when the preferred one is a CPU adapter too.
  const std::vector<vk::Adapter> cpus{adapter("cpu opaque", vk::DeviceType::Cpu), adapter("llvmpipe", vk::DeviceType::Cpu)};
  s.modes["cpu opaque"] = {AlphaMode::Opaque};
  // The llvmpipe entry set above still applies. Addresses are compared, so the result must be the
  // element of the list passed in, not a copy.
  EXPECT_EQ(&transparent_adapter(cpus, s, {std::nullopt, &cpus[0]}), &cpus[1]);
}

}  // namespace
}  // namespace kelp::gpu
