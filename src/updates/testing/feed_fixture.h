#pragma once
// The stand-in release feed of the update tests: a folder of feed documents and
// packages served on https://127.0.0.1 and http://127.0.0.1 by feed_server.py.
//
// A test program trusts one test CA, the sign-in stand-in's, so the feed serves
// with that stand-in's 127.0.0.1 certificate.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "auth/testing/stand_in_peers.h"
#include "json/reader.h"
#include "json/value.h"
#include "talvo_build_paths.h"

namespace talvo::updates::testing {

inline std::filesystem::path trusted_server_pem() {
  (void)auth::testing::provider();  // starts it and trusts its CA
  const auto temp = auth::testing::fresh_folder("feed-probe").parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(temp)) {
    if (entry.path().filename().string().starts_with("provider-") && std::filesystem::exists(entry.path() / "server.pem")) {
      return entry.path() / "server.pem";
    }
  }
  ADD_FAILURE() << "the sign-in stand-in left no server certificate in " << temp;
  return {};
}

class FeedServer {
 public:
  FeedServer() {
    folder_ = auth::testing::fresh_folder("feed");
    root_ = folder_ / "root";
    std::filesystem::create_directories(root_);
    child_.start({"/usr/bin/python3", std::string(TALVO_SOURCE_DIR) + "/src/updates/testing/feed_server.py",
                  root_.string(), trusted_server_pem().string()});
    const std::string line = child_.read_line();
    json::Reader reader(line);
    auto value = json::Value::from_json(reader);
    if (!value || !value->as_object()) {
      ADD_FAILURE() << "the stand-in feed did not start: " << line;
      return;
    }
    const auto& o = *value->as_object();
    https_ = "https://127.0.0.1:" + std::to_string(static_cast<long>(*o.at("https").as_f64()));
    http_ = "http://127.0.0.1:" + std::to_string(static_cast<long>(*o.at("http").as_f64()));
  }

  const std::string& https_origin() const { return https_; }
  const std::string& http_origin() const { return http_; }
  // Places a file at `path` under the served folder.
  void put(const std::string& path, const std::string& bytes) const {
    auto file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void remove(const std::string& path) const { std::filesystem::remove(root_ / path); }
  // The paths requested so far, in order.
  std::vector<std::string> requests() const {
    std::ifstream in(folder_ / "requests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  auth::testing::Child child_;
  std::filesystem::path folder_, root_;
  std::string https_, http_;
};

}  // namespace talvo::updates::testing
