// vkruler render and demo-form, run as a user runs them.
#include <gmock/gmock.h>

#include <sstream>

#include "CliSupport.h"

namespace clitest {
namespace {

using ::testing::HasSubstr;

class RenderTest : public TScratch {};

// The outer object's Width and Height in a form file's text.
std::pair<int, int> FormSize(const std::string& text) {
  std::istringstream lines(text);
  int width = -1, height = -1;
  std::string line;
  std::getline(lines, line);  // object DemoForm: TForm
  while (std::getline(lines, line) && line.find("object ") == std::string::npos) {
    std::sscanf(line.c_str(), " Width = %d", &width);
    std::sscanf(line.c_str(), " Height = %d", &height);
  }
  return {width, height};
}

TEST_F(RenderTest, DemoDrawsAtItsFormSizeAndItsFormFileDrawsTheSame) {
  const TRun text = RunVkruler({"demo-form", "-o", "-"});
  ASSERT_EQ(text.Status, 0) << text.Err;
  ASSERT_EQ(RunVkruler({"demo-form", "-o", Path("demo.vkform")}).Status, 0);
  EXPECT_EQ(ReadFile(Path("demo.vkform")), text.Out);
  const auto [width, height] = FormSize(text.Out);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);

  const TRun demo = RunVkruler({"render", "-o", Path("demo.png")});
  ASSERT_EQ(demo.Status, 0) << demo.Err;
  const std::optional<TPixels> picture = ReadPng(Path("demo.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width, width);
  EXPECT_EQ(picture->Height, height);

  // The form file is the demo: it draws the very same pixels.
  ASSERT_EQ(RunVkruler({"render", Path("demo.vkform"), "-o", Path("again.png")}).Status, 0);
  const std::optional<TPixels> again = ReadPng(Path("again.png"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Values == picture->Values);

  ASSERT_EQ(RunVkruler({"render", "-o", Path("demo.svg")}).Status, 0);
  EXPECT_THAT(ReadFile(Path("demo.svg")), HasSubstr("<svg"));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"again.png", "demo.png", "demo.svg", "demo.vkform"}));
}

struct TNewRulerCase {
  std::string ScreenPpi;
  std::vector<std::string> Extra;  // more --set arguments, after the common ones
  int Spacing;                     // device pixels between millimetre ticks
  std::uint32_t Background;
};

void PrintTo(const TNewRulerCase& c, std::ostream* os) {
  *os << "--screen-ppi " << c.ScreenPpi;
  for (const std::string& s : c.Extra) *os << " --set " << s;
}

class NewRulerTest : public RenderTest, public ::testing::WithParamInterface<TNewRulerCase> {};

// The settings reach the ruler through its property table, in the order given,
// and change what it draws: size, colour, scale, border and bevel.
TEST_P(NewRulerTest, SettingsChangeWhatIsDrawn) {
  const TNewRulerCase& c = GetParam();
  std::vector<std::string> args{"render",
                                "--new",
                                "THRuler",
                                "--screen-ppi",
                                c.ScreenPpi,
                                "--set",
                                "Width=300",
                                "--set",
                                "Color=#FFFF00",
                                "--set",
                                "LengthUnits=luActualMM",
                                "--set",
                                "ShowBorder=false",
                                "--set",
                                "BevelOuter=bvNone"};
  for (const std::string& s : c.Extra) args.insert(args.end(), {"--set", s});
  args.insert(args.end(), {"-o", Path("ruler.png")});
  const TRun run = RunVkruler(args);
  ASSERT_EQ(run.Status, 0) << run.Err;

  const std::optional<TPixels> picture = ReadPng(Path("ruler.png"));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width, 300);
  ASSERT_EQ(picture->Height, 33);
  std::vector<int> ticks;
  for (int x = 0; x < 300; x += c.Spacing) ticks.push_back(x);
  EXPECT_EQ(DarkColumns(Grey(*picture), 1), ticks);
  EXPECT_EQ(picture->At(c.Spacing / 2, 1), c.Background);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewRulerTest,
    ::testing::Values(TNewRulerCase{"96", {}, 19, 0xFFFF00}, TNewRulerCase{"192", {}, 38, 0xFFFF00},
                      // Given last, ParentColor takes the form's clBtnFace back.
                      TNewRulerCase{"96", {"ParentColor=true"}, 19, 0xC0C0C0}));

TEST_F(RenderTest, NewRulersHaveTheirClassSize) {
  for (const auto& [cls, width, height] :
       {std::tuple{"THRuler", 200, 33}, std::tuple{"TVRuler", 33, 200}}) {
    ASSERT_EQ(RunVkruler({"render", "--new", cls, "-o", Path("ruler.png")}).Status, 0);
    const std::optional<TPixels> picture = ReadPng(Path("ruler.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width, width) << cls;
    EXPECT_EQ(picture->Height, height) << cls;
  }
}

// "-" reads the form from standard input, and draws what the file draws.
TEST_F(RenderTest, AFormFromStandardInputIsTheFormOfTheFile) {
  const TRun text = RunVkruler({"demo-form", "-o", "-"});
  ASSERT_EQ(text.Status, 0) << text.Err;
  WriteFile(Path("demo.vkform"), text.Out);
  ASSERT_EQ(RunVkruler({"render", Path("demo.vkform"), "-o", Path("file.png")}).Status, 0);
  const TRun piped = RunVkruler({"render", "-", "-o", Path("piped.png")}, text.Out);
  ASSERT_EQ(piped.Status, 0) << piped.Err;
  const std::optional<TPixels> file = ReadPng(Path("file.png"));
  const std::optional<TPixels> fromInput = ReadPng(Path("piped.png"));
  ASSERT_TRUE(file && fromInput);
  EXPECT_TRUE(file->Values == fromInput->Values);
}

// A form file that leaves out Width or Height has a new form's size there.
TEST_F(RenderTest, AFormWithoutItsSizeHasTheSizeOfANewForm) {
  struct TCase {
    std::string Size;  // the form's size lines
    int Width, Height;
  } cases[] = {{"", 640, 400}, {"  Width = 300\n", 300, 400}, {"  Height = 50\n", 640, 50}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Size);
    const TRun run =
        RunVkruler({"render", "-", "-o", Path("form.png")}, "object F: TForm\n" + c.Size + "end\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::optional<TPixels> picture = ReadPng(Path("form.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width, c.Width);
    EXPECT_EQ(picture->Height, c.Height);
  }
}

}  // namespace
}  // namespace clitest
