// The fuzzers' seed corpora and the inputs they once failed on, replayed
// through the fuzzers' own checks in the ordinary build.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "FuzzChecks.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `check` on every file of the target's corpus and regressions; returns how many.
int Replay(const std::string& target, const std::string& corpus,
           const std::function<std::string(std::string_view)>& check) {
  const fs::path fuzz = fs::path(VKRULERS_SOURCE_DIR) / "fuzz";
  int replayed = 0;
  for (const fs::path& dir : {fuzz / "corpus" / corpus, fuzz / "regressions" / target}) {
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(check(Contents(entry.path())), "");
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      ++replayed;
    }
  }
  return replayed;
}

TEST(Replay, TraceScripts) {
  EXPECT_GT(Replay("fuzz_trace", "trace", vkfuzz::CheckTraceScript), 0);
}

TEST(Replay, FormFiles) {
  EXPECT_GT(Replay("fuzz_form", "form", vkfuzz::CheckFormText), 0);
}

}  // namespace
