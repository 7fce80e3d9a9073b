// The fixtures of vkdesign's tests: a program under Xvfb driven through its
// test interface, and real pointer and key events through XTest.
#pragma once

#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <span>

#include "support.h"
#include "vcl/Properties.h"

namespace design_test {

inline const fs::path kRulersForm = kSourceDir / "examples" / "rulers.vkform";

// A user's step through the test interface: its commands, and the name the
// Edit menu gives it.
struct TStep {
  std::vector<std::string> Commands;
  std::string Name;
};

class DesignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TXvfb::Program().empty()) Server = new TXvfb();
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Server)
      GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): vkdesign needs an X server";
  }

  // vkdesign with `args`; without its grid unless `grid`, so that the form
  // on the screen is the rendered form pixel for pixel.
  std::unique_ptr<TDesign> Start(std::vector<std::string> args = {}, bool grid = false) {
    auto design = std::make_unique<TDesign>(Server->Display, Dir / "config", std::move(args));
    EXPECT_TRUE(design->WaitReady()) << "vkdesign did not start";
    if (!grid) {
      EXPECT_EQ(design->Command("grid 8 off"), "ok");
    }
    return design;
  }

  // `vkruler render FORM` with the options given.
  TPicture Render(const fs::path& form, const std::string& options = "") {
    const fs::path out = Dir / ("render" + std::to_string(++FRenders) + ".png");
    EXPECT_EQ(Shell(kVkruler.string() + " render " + form.string() + " -o " + out.string() + " " +
                    options),
              0);
    return ReadPng(out);
  }

  TPicture Snapshot(TDesign& design) {
    const fs::path out = Dir / ("snapshot" + std::to_string(++FRenders) + ".png");
    EXPECT_EQ(design.Command("snapshot-form " + out.string()), "ok");
    return ReadPng(out);
  }

  // The whole X screen as xwd takes it.
  TPicture Screenshot() {
    const fs::path out = Dir / ("screen" + std::to_string(++FRenders) + ".xwd");
    EXPECT_EQ(Shell("xwd -display " + Server->Display + " -root -silent -out " + out.string()), 0);
    return ReadXwd(out);
  }

  // Each step done, undone and done again: the saved form text is byte for
  // byte as it was on each side of the step, the Edit menu names the step,
  // and the modified mark follows.
  void ExpectEachStepUndoneAndDoneAgain(TDesign& design, std::span<const TStep> steps) {
    auto text = [&] {
      const fs::path file = Dir / ("step" + std::to_string(++FSaves) + ".vkform");
      EXPECT_EQ(design.Command("save " + file.string()), "ok");
      return ReadText(file);
    };
    for (const TStep& step : steps) {
      const std::string before = text();
      for (const std::string& command : step.Commands) {
        EXPECT_TRUE(design.Command(command).starts_with("ok")) << command;
      }
      EXPECT_EQ(design.Command("modified"), "ok true") << step.Name;
      const std::string after = text();
      EXPECT_NE(before, after) << step.Name;
      EXPECT_EQ(design.Command("history"), "ok undo=\"" + step.Name + "\" redo=\"\"");
      EXPECT_EQ(design.Command("undo"), "ok " + step.Name);
      // Undone back to the state just saved: not modified.
      EXPECT_EQ(design.Command("modified"), "ok true") << "saved after the step";
      EXPECT_EQ(text(), before) << "undo " << step.Name;
      EXPECT_EQ(design.Command("redo"), "ok " + step.Name);
      EXPECT_EQ(design.Command("modified"), "ok true");
      EXPECT_EQ(text(), after) << "redo " << step.Name;
      EXPECT_EQ(design.Command("modified"), "ok false");
    }
  }

  inline static TXvfb* Server = nullptr;
  TTempDir Dir;
  int FRenders = 0;
  int FSaves = 0;
};

// The pixels of `expected` that `actual` (whose (0, 0) is at `origin`) differs in.
inline int Differences(const TPicture& actual, const TPicture& expected, int ox = 0, int oy = 0) {
  int count = 0;
  for (int y = 0; y < expected.Height; ++y) {
    for (int x = 0; x < expected.Width; ++x) {
      if (ox + x >= actual.Width || oy + y >= actual.Height ||
          actual.At(ox + x, oy + y) != expected.At(x, y)) {
        ++count;
      }
    }
  }
  return count;
}

// The recovery files of the runs under `dir` (the fixture's state home); the
// temporary file of a write still in progress is not one of them.
inline std::vector<fs::path> RecoveryFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir / "state" / "vkdesign", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("recovery-") && name.ends_with(".ini")) files.push_back(entry.path());
  }
  return files;
}

inline std::pair<int, int> Origin(TDesign& design) {
  const std::string answer = design.Command("origin");
  int x = -1, y = -1;
  EXPECT_EQ(std::sscanf(answer.c_str(), "ok %d %d", &x, &y), 2) << answer;
  return {x, y};
}

// The property rows the inspector shows for a class: the name, then each
// group of the table in the order it first names them (the place leading its
// group), the table's order within each; the font as one editor for the name
// and size and one for the colour.
inline std::string InspectorRows(std::span<const vcl::TPropInfo> table) {
  std::vector<std::pair<std::string_view, std::string>> groups{{"Layout", " Left Top"}};
  for (const vcl::TPropInfo& prop : table) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.first == prop.Group; });
    if (group == groups.end()) group = groups.insert(groups.end(), {prop.Group, ""});
    if (prop.Kind == vcl::TPropKind::Object) {
      group->second += " Font Font.Color";
    } else {
      group->second.append(" ").append(prop.Name);
    }
  }
  std::string rows = "ok Name";
  for (const auto& group : groups) rows += group.second;
  return rows;
}

// Real pointer and key events through XTest (xdotool), as a user gives them,
// to a window framed, placed and focused by a window manager where one is
// installed (openbox).
class DesignInputTest : public DesignTest {
 protected:
  static void SetUpTestSuite() {
    DesignTest::SetUpTestSuite();
    if (Server) Manager = new TWindowManager(Server->Display);
  }
  static void TearDownTestSuite() {
    delete Manager;
    Manager = nullptr;
    DesignTest::TearDownTestSuite();
  }
  void SetUp() override {
    DesignTest::SetUp();
    if (IsSkipped()) return;
    if (FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  }
  // Whether the window manager runs; a test of what shows only under one
  // skips without it.
  static bool Managed() { return Manager && Manager->Running(); }
  static constexpr const char* kNoManager =
      "openbox is not installed (apt-get install openbox): this needs a window manager";
  // A click at the middle of what `where` ("field-at XMax", "outline-row 2") names.
  void ClickAt(TDesign& design, const std::string& where, const std::string& keys = "") {
    int x = -1, y = -1;
    const std::string answer = design.Command(where);
    ASSERT_EQ(std::sscanf(answer.c_str(), "ok %d %d", &x, &y), 2) << where << ": " << answer;
    // Without --sync, which waits for a move that a pointer already there never makes.
    XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
        (keys.empty() ? " click 1" : " keydown " + keys + " click 1 keyup " + keys));
  }
  void XDo(const std::string& args) {
    ASSERT_EQ(Shell("DISPLAY=" + Server->Display + " xdotool " + args), 0) << args;
  }
  // Asks `command` until it answers `expected` (the events reach the program
  // on their own time), for at most 30 seconds (a loaded or sanitized
  // machine is slow); returns the last answer.
  static std::string Await(TDesign& design, const std::string& command,
                           const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string answer;
    while (true) {
      answer = design.Command(command);
      if (answer == expected || answer.empty() || std::chrono::steady_clock::now() > deadline)
        break;
      usleep(50000);
    }
    return answer;
  }
  // Waits for a window titled `title` ("" for a message dialog's), other
  // than the window `other`, to have the keyboard focus; returns the
  // window's id, or empty after 30 s. The window manager focuses a window it
  // maps on its own time, after GTK shows it: keys sent before go to the
  // window focused before. Without a window manager there is nothing to wait for.
  std::string AwaitFocus(const std::string& title, const std::string& other = "") {
    if (!Managed()) return "unmanaged";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string xdotool = "DISPLAY=" + Server->Display + " xdotool";
    while (std::chrono::steady_clock::now() < deadline) {
      const std::optional<std::string> focused =
          ShellOutput("id=$(" + xdotool + " getwindowfocus 2>/dev/null) && echo \"$id\" && " +
                      xdotool + " getwindowname \"$id\" 2>/dev/null");
      const std::size_t nl = focused ? focused->find('\n') : std::string::npos;
      if (nl != std::string::npos && focused->substr(nl + 1) == title &&
          focused->substr(0, nl) != other) {
        return focused->substr(0, nl);
      }
      usleep(20000);
    }
    return {};
  }
  inline static TWindowManager* Manager = nullptr;
};

}  // namespace design_test
