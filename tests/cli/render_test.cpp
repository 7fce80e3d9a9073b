// vkruler render and demo-form, run as a user runs them.
#include <gmock/gmock.h>

#include <chrono>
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

// A ruler wholly under a later ruler, or outside the picture, draws none of
// it and is not painted: the picture is that of the rulers left. One only
// partly under another still shows.
TEST_F(RenderTest, RulersThatShowNothingLeaveThePictureAsItIs) {
  const auto ruler = [](const std::string& name, int left, int top, int width, int height,
                        const std::string& color) {
    return "  object " + name + ": THRuler\n    Left = " + std::to_string(left) +
           "\n    Top = " + std::to_string(top) + "\n    Width = " + std::to_string(width) +
           "\n    Height = " + std::to_string(height) + "\n    Color = " + color +
           "\n    LengthUnits = luActualMM\n  end\n";
  };
  const auto render = [&](const std::string& rulers, const std::string& name) {
    const TRun run =
        RunVkruler({"render", "-", "-o", Path(name)},
                   "object F: TForm\n  Width = 300\n  Height = 80\n" + rulers + "end\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    return ReadPng(Path(name));
  };
  const std::string top = ruler("Top", 0, 0, 240, 60, "clNavy");
  const auto alone = render(top, "alone.png");
  const auto hidden = render(
      ruler("Under", 10, 10, 200, 40, "clRed") + top + ruler("Outside", 400, 0, 100, 30, "clLime"),
      "hidden.png");
  const auto partly = render(ruler("Under", 10, 10, 280, 40, "clRed") + top, "partly.png");
  ASSERT_TRUE(alone && hidden && partly);
  EXPECT_TRUE(hidden->Values == alone->Values);
  EXPECT_FALSE(partly->Values == alone->Values);
}

// 10000 millimetre rulers as large as a picture may be, in the largest font:
// all in one place, each hides the one before, and the picture is done in
// seconds; moved a pixel apart, none hides another, and the form is refused
// before anything is painted, for the work it would take.
TEST_F(RenderTest, TenThousandFullAreaRulersAreDoneOrRefusedWithinAMinute) {
  for (const int shift : {0, 1}) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    std::string form = "object F: TForm\n  Width = 32767\n  Height = 2048\n";
    for (int i = 0; i < 10000; ++i) {
      form += "  object R" + std::to_string(i) + ": THRuler\n    LengthUnits = luActualMM\n" +
              "    Left = " + std::to_string(i * shift) +
              "\n    Width = 32767\n    Height = 2048\n    Font.Size = 2147483647\n  end\n";
    }
    form += "end\n";
    const auto start = std::chrono::steady_clock::now();
    const TRun run = RunVkruler({"render", "-", "-o", Path("many.png")}, form);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    if (shift == 0) {
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_THAT(Entries(), ::testing::ElementsAre("many.png"));
    } else {
      EXPECT_EQ(run.Status, 1);
      EXPECT_THAT(run.Err, HasSubstr("more than the 4294967296 one picture may take"));
      EXPECT_THAT(Entries(), ::testing::IsEmpty());
    }
    std::filesystem::remove(Path("many.png"));
  }
}

}  // namespace
}  // namespace clitest
