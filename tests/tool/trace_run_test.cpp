// The trace interpreter in this process, as a fuzzer drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Trace.h"
#include "vcl/Dialogs.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vcl/backends/Recording.h"

namespace vkruler {
namespace {

using ::testing::HasSubstr;

TEST(TraceRun, StartsFromItsDefaultsAndLeavesTheApplicationAsItFoundIt) {
  vcl::recording::TRecordLog log;
  auto printer =
      std::make_unique<vcl::TPrinter>(std::make_unique<vcl::recording::TRecordingPrinter>(&log));
  vcl::TPrinter* mine = printer.get();
  std::unique_ptr<vcl::TPrinter> previousPrinter = vcl::SetPrinter(std::move(printer));
  std::vector<std::string> shown;
  vcl::TShowMessageHandler previousHandler =
      vcl::SetShowMessageHandler([&](std::string_view text) { shown.emplace_back(text); });
  const vcl::TScreen application = vcl::Screen();

  // The first print paints at the default screen and printer; the script then
  // changes both, leaves a job open, shows a message and, in the second
  // script, stops at a bad line.
  const std::string good =
      "create THRuler\nprint 0 0 true true\nscreen 800 72\nprinter 1 1 1 1 1 1\n"
      "print 0 0 true false\ncall RaiseToPower 0 0\n";
  const std::string bad = good + "frob\n";
  std::string first;
  for (const std::string& script : {good, bad, good}) {
    std::ostringstream out, err;
    const int status = TTrace(script, out, err).Run();
    EXPECT_EQ(status, script == bad ? kTraceBadInput : kTraceOk) << err.str();
    // 4960 / 1920 of 200 pixels, whatever screen the application had.
    EXPECT_THAT(out.str(),
                HasSubstr(R"({"op":"rect","canvas":"printer","left":0,"top":0,"right":517,)"));
    if (first.empty()) first = out.str();
    EXPECT_EQ(out.str(), first);

    EXPECT_EQ(vcl::Screen(), application);
    EXPECT_EQ(&vcl::Printer(), mine);
    EXPECT_FALSE(vcl::Printer().Printing());
    EXPECT_TRUE(log.Records.empty());
    EXPECT_TRUE(shown.empty());
  }
  vcl::ShowMessage("after");
  EXPECT_EQ(shown, std::vector<std::string>{"after"});

  vcl::SetShowMessageHandler(std::move(previousHandler));
  vcl::SetPrinter(std::move(previousPrinter));
}

}  // namespace
}  // namespace vkruler
