// The CRTC of a RandR output, asked of a real X server: the server's own list
// of what each CRTC drives is the reference, an output switched off has none,
// and an unknown output or an unreachable server gives nothing.
#include "kelp/platform/x11/output_crtc.h"

#include <gtest/gtest.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {
namespace {

// One pair of a CRTC and an output; a CRTC that drives two outputs gives two of these.
struct Driven {
  std::uint32_t crtc = 0;
  std::uint32_t output = 0;
};

// Holds a connection separate from the one output_crtc() opens, so the expected values come from
// the server by another route: from CRTC to outputs, where the code under test goes from output to
// CRTC.
class OutputCrtc : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    connection_.reset(xcb_connect(nullptr, nullptr));
    ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  }

  // Every output the server lists under the CRTC that drives it.
  std::vector<Driven> driven_outputs() {
    xcb_connection_t* c = connection_.get();
    const Reply<xcb_randr_get_screen_resources_reply_t> res(
        xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root_), nullptr));
    std::vector<Driven> out;
    // A failed request gives an empty list, the same as a server that drives nothing; the first
    // test asserts against it.
    if (!res) return out;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_crtcs(res.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_crtcs_length(res.get()); ++i) {
      // The timestamp comes from the resources reply just read, which ties the question to the
      // configuration that listed these CRTCs.
      const Reply<xcb_randr_get_crtc_info_reply_t> info(
          xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtcs[i], res->config_timestamp), nullptr));
      if (!info) continue;
      const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
      for (int o = 0; o < xcb_randr_get_crtc_info_outputs_length(info.get()); ++o)
        out.push_back({.crtc = crtcs[i], .output = outputs[o]});
    }
    return out;
  }

  // Switches `crtc` off: it then drives no output.
  void switch_off(std::uint32_t crtc) {
    xcb_connection_t* c = connection_.get();
    const Reply<xcb_randr_get_screen_resources_reply_t> res(
        xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root_), nullptr));
    ASSERT_TRUE(res);
    // No mode and no outputs is how RandR disables a CRTC.
    const Reply<xcb_randr_set_crtc_config_reply_t> done(
        xcb_randr_set_crtc_config_reply(c,
                                        xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, res->config_timestamp, 0,
                                                                  0, XCB_NONE, XCB_RANDR_ROTATION_ROTATE_0, 0, nullptr),
                                        nullptr));
    // A failed assertion here leaves only this helper; the calling test carries on, with the
    // failure recorded.
    ASSERT_TRUE(done);
    // A reply alone is not success: the server can answer and still decline the change in the
    // status.
    ASSERT_EQ(done->status, XCB_RANDR_SET_CONFIG_SUCCESS);
  }

  talvo::fixtures::Xvfb xvfb_;
  // Declared after xvfb_ and so destroyed before it: the connection closes first.
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_{nullptr, &xcb_disconnect};
  xcb_window_t root_ = 0;
};

TEST_F(OutputCrtc, AnOutputGivesTheCrtcThatDrivesItAndNothingOnceSwitchedOff) {
  // Read before the switch-off, because afterwards the list would no longer hold the output whose
  // id the last check needs.
  const std::vector<Driven> driven = driven_outputs();
  ASSERT_FALSE(driven.empty()) << "the server drives its screen's output";
  for (const Driven& d : driven) EXPECT_EQ(output_crtc(d.output), d.crtc) << "output " << d.output;
  switch_off(driven.front().crtc);
  EXPECT_EQ(output_crtc(driven.front().output), std::nullopt);
}

TEST_F(OutputCrtc, AnUnknownOutputOrAnUnreachableServerGivesNothing) {
  EXPECT_EQ(output_crtc(0x1fffffff), std::nullopt);
  // Copied into a string, since the pointer from getenv may not outlast the setenv below.
  const std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", ":65000", 1);  // no server listens there
  // driven_outputs() still works here because connection_ was opened under the old DISPLAY. The
  // output is one the server knows, so an empty result comes from the connection and not from the
  // id.
  EXPECT_EQ(output_crtc(driven_outputs().front().output), std::nullopt);
  setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace kelp::platform::x11
