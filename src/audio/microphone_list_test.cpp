/*
 * Checks the listing rules twice: on a handmade device list, where the whole result is compared,
 * and on the devices the test ALSA configuration provides, where chosen entries and the sort order
 * are checked.
 */
#include "audio/microphone_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talvo::audio {
namespace {

using alsa::Device;
using alsa::Direction;

TEST(MicrophoneList, AppliesTheListingRules) {
  const std::vector<Device> devices{
      {"speaker", "Speakers", Direction::Output},
      {"b", "Same", Direction::Input},
      {"a", "Same", Direction::Unknown},
      {"dup", "First name", Direction::Input},
      {"dup", "Second name", Direction::Input},
      {"lower", "lower", Direction::Input},
      {"plain", std::nullopt, Direction::Unknown},
      {"upper", "Upper", Direction::Input},
  };
  // "alsa:a" precedes "alsa:b" because equal names fall back to the id, although b was enumerated
  // first. "Upper" precedes "lower" because 'U' (0x55) is a smaller byte than 'l' (0x6C).
  const std::vector<InputDevice> expected{
      {"alsa:dup", "First name"}, {"alsa:plain", "Microphone"}, {"alsa:a", "Same"},
      {"alsa:b", "Same"},         {"alsa:upper", "Upper"},      {"alsa:lower", "lower"},
  };
  EXPECT_EQ(microphones_from(devices), expected);
  EXPECT_TRUE(microphones_from({}).empty());
}

TEST(MicrophoneList, ListsTheHostsInputDevices) {
  auto list = list_microphones();
  ASSERT_TRUE(list) << list.error().full();
  auto find = [&](const std::string& id) {
    return std::find_if(list->begin(), list->end(), [&](const InputDevice& d) { return d.id == id; });
  };
  // Asserted rather than expected, since the lines after it dereference the iterator.
  ASSERT_NE(find("alsa:talvo_stereo_mic"), list->end()) << "the test ALSA configuration is not in use";
  EXPECT_EQ(find("alsa:talvo_stereo_mic")->name, "Talvo test microphone");
  EXPECT_EQ(find("alsa:talvo_no_description")->name, "Microphone");
  EXPECT_EQ(find("alsa:talvo_speaker"), list->end());
  ASSERT_NE(find("alsa:talvo_same_a"), list->end());
  // Compares positions in the list, not devices: same_a must come before same_b.
  EXPECT_LT(find("alsa:talvo_same_a"), find("alsa:talvo_same_b"));
  EXPECT_EQ(std::count_if(list->begin(), list->end(), [](const InputDevice& d) { return d.id == "alsa:talvo_stereo_mic"; }),
            1);
  EXPECT_TRUE(std::is_sorted(list->begin(), list->end(), [](const InputDevice& a, const InputDevice& b) {
    return a.name != b.name ? a.name < b.name : a.id < b.id;
  }));
}

}  // namespace
}  // namespace talvo::audio
