// Bad arguments and failed writes of vkruler render, print and demo-form: the
// exit status, a message that names what is wrong, and no file written or lost.
#include <gmock/gmock.h>

#include "CliSupport.h"

namespace clitest {
namespace {

using ::testing::HasSubstr;

// One command line that must fail. Status 2 is the default for bad arguments, and the cases that
// fail while writing give 1 instead.
struct TBadCase {
  std::vector<std::string>
      Args;             // "OUT" stands for the output file, "DIR/" for the scratch directory
  std::string Output;   // the output file's name
  std::string Message;  // a part of what standard error must say
  int Status = 2;
};

// GoogleTest finds this function through the namespace of its argument and uses it to show the
// parameter of a failing case; otherwise it would dump raw bytes. A case reads like "print -o OUT
// --dpi 0 (OUT: a.pdf)".
void PrintTo(const TBadCase& c, std::ostream* os) {
  for (const std::string& a : c.Args) *os << a << ' ';
  *os << "(OUT: " << c.Output << ')';
}

// TScratch already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ArgumentTest : public TScratch, public ::testing::WithParamInterface<TBadCase> {};

constexpr const char* kBadForm =
    "object F: TForm\n"
    "  Width = 100\n"
    "  object R: THRuler\n"
    "    XMax = abc\n"
    "  end\n"
    "end\n";

// An earlier output file stays as it was, and nothing else is left behind.
TEST_P(ArgumentTest, ExitsWithAMessageAndWritesNothing) {
  const TBadCase& c = GetParam();
  // Written for every case, also those that never read it, so the listings before and after both
  // contain it.
  WriteFile(Path("bad.vkform"), kBadForm);
  // A slash in the name means a directory that does not exist, as in "no/such/dir/a.png", so no
  // earlier file can be put there.
  const bool existing = c.Output.find('/') == std::string::npos;
  if (existing) WriteFile(Path(c.Output), "old");
  // Taken after both files are written and before the command runs: for a.png it holds "a.png" and
  // "bad.vkform".
  const std::vector<std::string> before = Entries();

  std::vector<std::string> args;
  for (const std::string& a : c.Args) {
    // Only a whole argument equal to "OUT" is replaced.
    if (a == "OUT") {
      args.push_back(Path(c.Output));
    } else if (a.starts_with("DIR/")) {
      // Drops the four characters of "DIR/", so "DIR/bad.vkform" becomes the path of bad.vkform in
      // the scratch directory. "DIR/missing.vkform" gets a path too, but nothing creates that
      // file.
      args.push_back(Path(a.substr(4)));
    } else {
      args.push_back(a);
    }
  }
  const TRun run = RunVkruler(args);
  EXPECT_EQ(run.Status, c.Status) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr(c.Message));
  // Comparing names catches a leftover temporary file as well as a new or a deleted output.
  EXPECT_EQ(Entries(), before);
  if (existing) {
    // The names alone would not show that the earlier output had been overwritten in place.
    EXPECT_EQ(ReadFile(Path(c.Output)), "old");
  }
}

// The common start of the --length cases. It has no output option, so each case adds its own.
const std::vector<std::string> kMmRuler{"print", "--new", "THRuler", "--set",
                                        "LengthUnits=luActualMM"};

// Takes `base` by value and extends that copy, so kMmRuler stays unchanged for the next case.
// Adding {"--length", "0mm", "-o", "OUT"} puts these four words after the five of kMmRuler.
std::vector<std::string> With(std::vector<std::string> base, std::vector<std::string> more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Each message is specific enough to show that the command failed for the intended reason, since
// most cases share status 2. Two lengths lie outside the range of a double: 1e999mm must still be
// reported as too long and 1e-999mm as not longer than 0. Left=-1 checks the near edge of the page
// with a length of only 10mm, while 211mm checks the far one.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, ArgumentTest,
    ::testing::Values(
        TBadCase{{"print", "-o", "OUT", "--paper", "b5"}, "a.pdf", "--paper \"b5\": unknown paper"},
        TBadCase{{"print", "-o", "OUT", "--dpi", "0"}, "a.pdf", "--dpi \"0\""},
        TBadCase{{"print", "-o", "OUT", "--dpi", "x"}, "a.pdf", "--dpi \"x\""},
        TBadCase{{"print", "-o", "OUT", "--dpi", "600,0"}, "a.pdf", "--dpi \"600,0\""},
        TBadCase{{"print", "-o", "OUT", "--dpi", "9601"}, "a.pdf", "1 to 9600"},
        TBadCase{{"render", "--new", "THRuler", "--set", "Nope=1", "-o", "OUT"},
                 "a.png",
                 "THRuler has no property \"Nope\""},
        TBadCase{{"render", "--new", "THRuler", "--set", "XMin=abc", "-o", "OUT"},
                 "a.png",
                 "--set \"XMin=abc\""},
        TBadCase{
            {"render", "--new", "THRuler", "--set", "Decimals=256", "-o", "OUT"}, "a.png", "256"},
        TBadCase{{"render", "--new", "TVRuler", "--set", "XMin=1", "-o", "OUT"},
                 "a.png",
                 "TVRuler has no property \"XMin\""},
        TBadCase{{"render", "--new", "THRuler", "--set", "XMin", "-o", "OUT"},
                 "a.png",
                 "expected NAME=VALUE"},
        TBadCase{{"render", "--new", "TRuler", "-o", "OUT"},
                 "a.png",
                 "--new \"TRuler\": expected THRuler or TVRuler"},
        // An unknown option is named, not what it seemed to break.
        TBadCase{{"render", "--new", "THRuler", "--dpi", "300", "-o", "OUT"},
                 "a.png",
                 "not expected: --dpi"},
        TBadCase{
            {"print", "--bogus", "--set", "XMin=1", "-o", "OUT"}, "a.pdf", "not expected: --bogus"},
        TBadCase{{"render", "--set", "XMin=1", "-o", "OUT"}, "a.png", "--set requires --new"},
        TBadCase{
            {"render", "DIR/bad.vkform", "--new", "THRuler", "-o", "OUT"}, "a.png", "excludes"},
        TBadCase{{"render", "DIR/missing.vkform", "-o", "OUT"}, "a.png", "missing.vkform"},
        TBadCase{{"render", "DIR/bad.vkform", "-o", "OUT"}, "a.png", "bad.vkform:4:12: "},
        TBadCase{{"print", "DIR/bad.vkform", "-o", "OUT"}, "a.pdf", "bad.vkform:4:12: "},
        TBadCase{{"render", "", "-o", "OUT"}, "a.png", "FORM \"\": an empty name"},
        TBadCase{{"render", "-o", "OUT"}, "a.jpg", ".png or .svg"},
        TBadCase{{"print", "-o", "OUT"}, "a.png", "OUT.pdf"},
        TBadCase{{"render", "-o"}, "a.png", "-o"},
        TBadCase{{"render", "--new", "TVRuler", "--set", "Width=0", "-o", "OUT"},
                 "a.png",
                 "0 x 200 pixels"},
        TBadCase{{"render", "--screen-width", "0", "-o", "OUT"}, "a.png", "--screen-width \"0\""},
        TBadCase{{"render", "--screen-ppi", "x", "-o", "OUT"}, "a.png", "--screen-ppi \"x\""},
        TBadCase{{"print", "--new", "THRuler", "--set", "Visible=false", "-o", "OUT"},
                 "a.pdf",
                 "nothing to print"},
        TBadCase{{"print", "--new", "THRuler", "--set", "Left=2000000000", "-o", "OUT"},
                 "a.pdf",
                 "beyond every page"},
        TBadCase{With(kMmRuler, {"--length", "0mm", "-o", "OUT"}), "a.pdf", "longer than 0"},
        TBadCase{With(kMmRuler, {"--length", "20", "-o", "OUT"}), "a.pdf", "unit is missing"},
        TBadCase{With(kMmRuler, {"--length", "20furlong", "-o", "OUT"}), "a.pdf",
                 "unknown unit \"furlong\""},
        TBadCase{With(kMmRuler, {"--length", "-5mm", "-o", "OUT"}), "a.pdf", "--length"},
        TBadCase{With(kMmRuler, {"--length", "nanmm", "-o", "OUT"}), "a.pdf", "--length"},
        TBadCase{With(kMmRuler, {"--length", "1e3mm", "-o", "OUT"}), "a.pdf", "--length"},
        TBadCase{With(kMmRuler, {"--length", "1e9mm", "-o", "OUT"}), "a.pdf", "at most 10 m"},
        TBadCase{With(kMmRuler, {"--length", "1e999mm", "-o", "OUT"}), "a.pdf", "at most 10 m"},
        TBadCase{With(kMmRuler, {"--length", "1e-999mm", "-o", "OUT"}), "a.pdf", "longer than 0"},
        TBadCase{With(kMmRuler, {"--length", "", "-o", "OUT"}), "a.pdf",
                 "--length \"\": expected a number and a unit"},
        TBadCase{With(kMmRuler, {"--length", "5 mm", "-o", "OUT"}), "a.pdf", "without a space"},
        TBadCase{With(kMmRuler, {"--length", "0.1mm", "-o", "OUT"}), "a.pdf",
                 "one needs 10 at least"},
        TBadCase{With(kMmRuler, {"--length", "211mm", "-o", "OUT"}), "a.pdf", "does not fit"},
        TBadCase{With(kMmRuler, {"--set", "Left=96", "--length", "200mm", "-o", "OUT"}), "a.pdf",
                 "does not fit"},
        TBadCase{With(kMmRuler, {"--set", "Left=-1", "--length", "10mm", "-o", "OUT"}), "a.pdf",
                 "does not fit"},
        TBadCase{With(kMmRuler, {"--length", "8in", "--set", "Width=5", "-o", "OUT"}), "a.pdf",
                 "leave out --set Width"},
        TBadCase{{"print", "--length", "8in", "-o", "OUT"}, "a.pdf", "--length requires --new"},
        // Failures while writing: status 1, and no file in the directory.
        TBadCase{{"render", "-o", "OUT"}, "no/such/dir/a.png", "cannot write", 1},
        TBadCase{{"print", "-o", "OUT"}, "no/such/dir/a.pdf", "cannot print", 1},
        TBadCase{{"demo-form", "-o", "OUT"}, "no/such/dir/a.vkform", "a.vkform", 1}));

// A long word from the user is repeated in a message only as far as its start.
class MessageTest : public TScratch {};

// A form read from standard input is checked as a form file is, named "-".
TEST_F(MessageTest, ABadFormOnStandardInputIsNamedAndWritesNothing) {
  // `Input` goes to the command's standard input, and "-" stands where a file name would. The last
  // input is 16777217 bytes of newlines, one byte over the limit in its message.
  struct TCase {
    std::string Command, Input, Message;
  } cases[] = {
      {"render", kBadForm, "-:4:12: "},
      {"print", kBadForm, "-:4:12: "},
      {"render", "", "the file holds no form"},
      {"render", std::string(16 * 1024 * 1024 + 1, '\n'), "-: the file is larger than 16777216"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    // The extension follows the command, because print and render each refuse the other's. A wrong
    // one would also end with status 2, but with a message about the output name.
    const TRun run =
        RunVkruler({c.Command, "-", "-o", Path(c.Command == "print" ? "a.pdf" : "a.png")}, c.Input);
    EXPECT_EQ(run.Status, 2);
    EXPECT_THAT(run.Err, HasSubstr(c.Message));
    // No file is written beforehand here, so any entry at all comes from the command.
    EXPECT_TRUE(Entries().empty());
  }
}

TEST_F(MessageTest, LongWordsAreCutInMessages) {
  const std::string name(65000, 'A');
  // The shortened form ends in an ellipsis, which the long word itself does not contain, so
  // finding it proves that the word was cut.
  const std::string cut = std::string(40, 'A') + "\u2026";
  WriteFile(Path("long.vkform"), "object F: TForm\n  object R: " + name + "\n  end\nend\n");
  WriteFile(Path("long.txt"), "create " + name + "\n");
  // The same word arrives by four routes: as a class name, as a property name, as a class inside a
  // form file and as a word in a trace file.
  const std::vector<std::vector<std::string>> commands{
      {"render", "--new", name, "-o", Path("a.png")},
      {"render", "--new", "THRuler", "--set", name + "=1", "-o", Path("a.png")},
      {"render", Path("long.vkform"), "-o", Path("a.png")},
      {"trace", Path("long.txt")},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[1]);
    const TRun run = RunVkruler(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_THAT(run.Err, HasSubstr(cut));
    // Finding the cut word does not rule out the full one elsewhere in the message, so the total
    // size is limited too. A failure prints only the first 1000 characters.
    EXPECT_LT(run.Err.size(), 1000u) << run.Err.substr(0, 1000);
  }
}

// Help is a success: status 0 and text on standard output, whereas the errors above are looked for
// on standard error.
TEST(HelpTest, EverySubcommandExplainsItself) {
  for (const char* command : {"render", "print", "demo-form"}) {
    const TRun run = RunVkruler({command, "--help"});
    EXPECT_EQ(run.Status, 0) << command;
    EXPECT_THAT(run.Out, HasSubstr("Usage:")) << command;
    EXPECT_THAT(run.Out, HasSubstr("-o,--output")) << command;
  }
}

}  // namespace
}  // namespace clitest
