// Inputs without end or with an endless line: a script or a form read from
// /dev/zero, and a script line far longer than any command, each end with
// their error within bounded memory and time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Trace.h"
#include "vcl/FormStream.h"

namespace {

using ::testing::HasSubstr;

TEST(EndlessInput, AScriptWithoutEndIsTooLarge) {
  std::ostringstream out, err;
  EXPECT_EQ(vkruler::RunTraceFile("/dev/zero", out, err), vkruler::kTraceBadInput);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "vkruler trace: /dev/zero: the script is larger than 16777216 bytes\n");
}

TEST(EndlessInput, AnOverlongScriptLineStopsTheRunThere) {
  std::ostringstream out, err;
  const std::string script =
      "call RaiseToPower 10 2\ncall " + std::string(vkruler::kMaxTraceLineLength, 'x') + "\n";
  EXPECT_EQ(vkruler::TTrace(script, out, err, "long.trace").Run(), vkruler::kTraceBadInput);
  EXPECT_THAT(out.str(), HasSubstr("\"op\":\"result\""));
  EXPECT_EQ(err.str(), "vkruler trace: long.trace: line 2: the line is longer than 65536 bytes\n");
}

TEST(EndlessInput, AFormWithoutEndIsTooLarge) {
  try {
    vcl::LoadForm("/dev/zero");
    ADD_FAILURE() << "read without error";
  } catch (const vcl::EReadError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero: the file is larger than 16777216 bytes");
  }
}

}  // namespace
