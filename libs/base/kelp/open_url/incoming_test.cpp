#include "kelp/open_url/incoming.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelp::open_url::incoming {
namespace {

TEST(IncomingUrls, WithoutAPlatformSourceNoListenerIsTakenAndNothingIsDelivered) {
  auto delivered = std::make_shared<std::vector<std::string>>();
  const Listener listener =
      std::make_shared<const std::function<void(const std::string&)>>([delivered](const std::string& url) {
        delivered->push_back(url);
      });
  // No handler: no subscription, and the registry is left free for the next call.
  EXPECT_FALSE(listen(nullptr).has_value());
  prepare();
  EXPECT_FALSE(listen(listener).has_value());
  clear();
  EXPECT_FALSE(listen(listener).has_value());
  prepare();
  clear();
  EXPECT_TRUE(delivered->empty());
}

}  // namespace
}  // namespace kelp::open_url::incoming
