/*
 * Checks how an adapter is picked from a list, how the choice is worded, how a surface can change
 * it, which limits a device gets and how a device number leads to a PCI address. The picking tests
 * share one list of three adapters and a surface that answers from two sets of names, so their
 * expectations depend on that list's names, addresses and order. The PCI test builds a small tree
 * in the test's temp directory and reads it back through links. The last test uses the shared test
 * context instead of made-up adapters.
 */
#include "kelp/gpu/pick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "kelp/gpu/compositor_gpu.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

vk::Adapter listed_adapter(std::string name, vk::DeviceType type, std::string pci = "") {
  return vk::Adapter{.info = {.name = std::move(name), .pci_bus_id = std::move(pci), .device_type = type}};
}

// A surface that some adapters cannot present to, and whose alpha modes differ per adapter.
class FakeSurface : public Surface {
 public:
  // Adapters are matched by exact name. With both sets empty, every adapter can present, and only
  // opaquely.
  std::set<std::string> blind;
  std::set<std::string> translucent;
  bool can_present(const vk::Adapter& a) const override { return !blind.contains(a.info.name); }
  std::vector<AlphaMode> alpha_modes(const vk::Adapter& a) const override {
    if (translucent.contains(a.info.name)) return {AlphaMode::Opaque, AlphaMode::PreMultiplied};
    return {AlphaMode::Opaque};
  }
};

// The CPU adapter stands first, so a pick of another one shows that position did not decide. Later
// tests take index 0 for the CPU and index 1 for the discrete GPU.
const std::vector<vk::Adapter> adapters = {
    listed_adapter("llvmpipe (LLVM 15)", vk::DeviceType::Cpu),
    listed_adapter("Radeon RX 7600", vk::DeviceType::DiscreteGpu, "0000:03:00.0"),
    listed_adapter("Intel Iris Xe", vk::DeviceType::IntegratedGpu, "0000:00:02.0"),
};

TEST(PickAdapter, RulesInOrder) {
  FakeSurface surface;
  surface.blind = {"Intel Iris Xe"};
  struct Case {
    AdapterEnv env;
    std::optional<std::string> compositor;
    // Null in the cases that have no surface to present to.
    const Surface* surface;
    std::string chosen;
    ChoiceReason reason;
    // The messages the pick hands back, compared whole, so an unexpected one fails the case too.
    std::vector<std::string> lines;
  };
  // A name matches in part and in either case: "rADEON" finds "Radeon RX 7600". "iris" would find
  // the Intel adapter, but the surface is blind to it, so the pick falls through to lowest power
  // with a message; of the two left the discrete GPU wins, as the CPU adapter does not count as
  // the lower one. An unknown power preference ("medium") and a compositor address that no adapter
  // has (0000:09:00.0) fall through as well, without a message.
  const Case cases[] = {
      {{.adapter_name = ""}, {}, nullptr, "llvmpipe (LLVM 15)", ChoiceReason::Named, {}},
      {{.adapter_name = "rADEON"}, {}, nullptr, "Radeon RX 7600", ChoiceReason::Named, {}},
      {{.adapter_name = "iris"},
       {},
       &surface,
       "Radeon RX 7600",
       ChoiceReason::LowestPower,
       {"kelp: no GPU adapter matches KELP_GPU_ADAPTER_NAME=iris; choosing as usual"}},
      {{.power_pref = "HIGH"}, {}, nullptr, "Radeon RX 7600", ChoiceReason::PowerPreference, {}},
      {{.power_pref = "low"}, {}, nullptr, "Intel Iris Xe", ChoiceReason::PowerPreference, {}},
      {{.power_pref = "medium"}, {}, nullptr, "Intel Iris Xe", ChoiceReason::LowestPower, {}},
      {{}, "0000:03:00.0", nullptr, "Radeon RX 7600", ChoiceReason::CompositorGpu, {}},
      {{}, "0000:09:00.0", nullptr, "Intel Iris Xe", ChoiceReason::LowestPower, {}},
      {{}, std::nullopt, nullptr, "Intel Iris Xe", ChoiceReason::LowestPower, {}},
  };
  for (const auto& c : cases) {
    const auto picked = pick_adapter({.adapters = adapters, .surface = c.surface, .env = c.env, .compositor_gpu = c.compositor});
    // Stops the test here on failure, since the lines below read the value.
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->choice.adapter.info.name, c.chosen);
    EXPECT_EQ(picked->choice.reason, c.reason);
    EXPECT_EQ(picked->lines, c.lines);
  }
}

TEST(PickAdapter, NoAdapterIsAnError) {
  const auto picked = pick_adapter({.adapters = {}});
  ASSERT_FALSE(picked.has_value());
  EXPECT_TRUE(picked.error().starts_with("no GPU adapter: "));
}

TEST(ChoiceLine, PrintedWhenAskedOrWhenAPreferenceChoseAmongSeveral) {
  const AdapterChoice choice{.compositor_gpu = "0000:03:00.0", .adapter = adapters[1],
                             .reason = ChoiceReason::CompositorGpu};
  const std::string line =
      "kelp: GPU Radeon RX 7600 (kelp-vk; vulkan, discrete GPU, 0000:03:00.0): the compositor's GPU; compositor on "
      "0000:03:00.0";
  // A preference that chose among two adapters is printed even with "0".
  EXPECT_EQ(choice_line(choice, true, 2, "0"), line);
  // "00" counts as asking: it is not the exact text "0", which the case two lines down shows to be
  // silent.
  EXPECT_EQ(choice_line(choice, false, 5, "00"), line);
  EXPECT_EQ(choice_line(choice, false, 5, ""), line);
  EXPECT_EQ(choice_line(choice, false, 5, "0"), std::nullopt);
  // With a single adapter there was nothing to choose among, so nothing is printed unasked.
  EXPECT_EQ(choice_line(choice, true, 1, std::nullopt), std::nullopt);
  const AdapterChoice cpu{.adapter = adapters[0], .reason = ChoiceReason::LowestPower};
  // The CPU adapter has no PCI address and the choice no compositor address, so both parts drop
  // out of the line.
  EXPECT_EQ(choice_line(cpu, false, 0, "1"), "kelp: GPU llvmpipe (LLVM 15) (kelp-vk; vulkan, CPU): lowest power");
}

TEST(ChooseForSurface, TranslucentSurfaceMovesToAnAdapterThatShowsIt) {
  FakeSurface surface;
  // The chosen adapter shows translucency itself, so it stays, although the Intel one would do
  // too.
  surface.translucent = {"Intel Iris Xe", "Radeon RX 7600"};
  const AdapterChoice chosen{.adapter = adapters[1], .reason = ChoiceReason::LowestPower};
  EXPECT_EQ(choose_for_surface(adapters, surface, chosen).info.name, "Radeon RX 7600");
  surface.translucent = {"Intel Iris Xe"};
  EXPECT_EQ(choose_for_surface(adapters, surface, chosen).info.name, "Intel Iris Xe");
  // Same surface and adapter as the check before, which moved to Intel; the compositor's address,
  // which only the Radeon has, is what now holds the choice.
  const AdapterChoice on_compositor{.compositor_gpu = "0000:03:00.0", .adapter = adapters[1]};
  EXPECT_EQ(choose_for_surface(adapters, surface, on_compositor).info.name, "Radeon RX 7600");  // none fits: kept
}

TEST(DeviceLimits, FullOrReducedSet) {
  vk::AdapterInfo big{.limits = {.max_texture_dimension_2d = 16384, .max_inter_stage_shader_variables = 32,
                                 .max_color_attachments = 8, .max_compute_workgroup_storage_size = 32768}};
  EXPECT_EQ(device_limits(big).max_uniform_buffer_binding_size, 65536u);
  EXPECT_EQ(device_limits(big).max_texture_dimension_2d, 16384u);
  // Limits come as a set: one value below the full set (4 colour attachments instead of 8) also
  // takes the uniform binding size from 65536 down to 16384.
  big.limits.max_color_attachments = 4;
  EXPECT_EQ(device_limits(big).max_uniform_buffer_binding_size, 16384u);
  EXPECT_EQ(device_limits(big).max_storage_buffers_per_shader_stage, 4u);
}

TEST(CompositorGpu, DeviceNumberToPciAddress) {
  const auto root = std::filesystem::path(::testing::TempDir()) / "sys";
  std::filesystem::create_directories(root / "dev/char/226:128");
  std::filesystem::create_directories(root / "dev/char/10:1");
  std::error_code ec;
  // The link's target does not exist, so the address can come only from the link's text. With the
  // error code, a link left by an earlier run does not throw.
  std::filesystem::create_directory_symlink("../../devices/pci0000:00/0000:0A:00.0", root / "dev/char/226:128/device", ec);
  // Ends in a name that is no PCI address, for the case that must give nothing.
  std::filesystem::create_directory_symlink("../../devices/platform/gpu", root / "dev/char/10:1/device", ec);
  auto dev = [](std::uint64_t major, std::uint64_t minor, std::size_t size) {
    // Packs the number as Linux does: the low 8 bits of the minor, then 12 bits of the major, then
    // the higher bits of each. 226:128 becomes 0xe280.
    const std::uint64_t d = ((major & 0xfff) << 8) | ((major & ~0xfffull) << 32) | (minor & 0xff) | ((minor & ~0xffull) << 12);
    std::vector<std::byte> out(size);
    // Four bytes hold the whole number on a little-endian machine, as 0xe280 fits in 32 bits;
    // bytes past the eighth stay zero.
    std::memcpy(out.data(), &d, std::min<std::size_t>(size, 8));
    return out;
  };
  // The link says 0A, the result 0a: the address is put in lower case.
  EXPECT_EQ(pci_address_of(dev(226, 128, 8), root.string()), "0000:0a:00.0");
  EXPECT_EQ(pci_address_of(dev(226, 128, 4), root.string()), "0000:0a:00.0");
  // The first eight bytes are right, but a size of 16 is refused.
  EXPECT_EQ(pci_address_of(dev(226, 128, 16), root.string()), std::nullopt);
  EXPECT_EQ(pci_address_of(dev(10, 1, 8), root.string()), std::nullopt);
  // No entry for 1:2 exists in the tree.
  EXPECT_EQ(pci_address_of(dev(1, 2, 8), root.string()), std::nullopt);
  // Only the lower-case form passes, so text from a link has to be lowered before this check.
  EXPECT_FALSE(is_pci_address("0000:0A:00.0"));
  EXPECT_TRUE(is_pci_address("0000:0a:00.f"));
}

TEST(GpuContext, LavapipeContextSuitsAndNamesItself) {
  const GpuContext& ctx = testing::context();
  EXPECT_EQ(adapter_name(*ctx.device), "kelp-vk vulkan on " + ctx.adapter->info.name);
  EXPECT_EQ(ctx.device->label(), "kelp");
  EXPECT_EQ(shared(), ctx.instance);
  FakeSurface surface;
  // The fake surface presents everywhere but opaquely, so this passes and the same surface fails
  // once translucency is asked for.
  EXPECT_TRUE(ctx.suits(surface, 0, vk::FEATURE_TIMESTAMP_QUERY, false));
  EXPECT_FALSE(ctx.suits(surface, 0, 0, true));  // opaque only
  // Blind to the context's own adapter, the surface fails even the smallest demand.
  surface.blind = {ctx.adapter->info.name};
  EXPECT_FALSE(ctx.suits(surface, 0, 0, false));
}

}  // namespace
}  // namespace kelp::gpu
