// vkruler trace, run as a command on scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ToolRun.h"

namespace vkruler::test {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// The file is read in binary mode, so its bytes can be compared exactly with the tool's output. A
// file that cannot be opened gives an empty string rather than an error, so a caller has to check
// for that.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(VKRULERS_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The records of a run that must succeed.
std::vector<Json> GoodRun(const std::string& script) {
  const TToolResult r = RunTrace(script);
  // These checks are non-fatal because a function that returns a value cannot use the ASSERT
  // macros; a failed run is reported and its records are still returned.
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  return Records(r.Out);
}

// The records after the output of `before`: what the lines of `after` added.
std::vector<Json> AddedBy(const std::string& before, const std::string& after) {
  // The script is run twice from the start: once as `before` alone and once with `after` appended.
  // `before` must therefore end with a newline, or its last line would run into the first of
  // `after`.
  const std::vector<Json> head = GoodRun(before);
  std::vector<Json> all = GoodRun(before + after);
  EXPECT_GE(all.size(), head.size());
  // Both runs must begin with the same records, otherwise cutting off the first head.size() of
  // them would not isolate what `after` did. With 3 records in `head` and 5 in `all`, the last 2
  // are returned.
  EXPECT_TRUE(std::equal(head.begin(), head.end(), all.begin()));
  return std::vector<Json>(all.begin() + static_cast<std::ptrdiff_t>(head.size()), all.end());
}

// Reduces records to their "op" values, in order, for tests that care about the sequence only. A
// record without that key makes at() throw, which fails the test.
std::vector<std::string> Ops(const std::vector<Json>& records) {
  std::vector<std::string> ops;
  for (const Json& r : records) ops.push_back(r.at("op"));
  return ops;
}

// The script has to end with a dump, because only the last record is looked at. With any other
// ending the failure is recorded and an empty object returned, on which a caller's at() throws
// instead of finding a stale value.
Json Props(const std::string& script) {
  const std::vector<Json> records = GoodRun(script);
  if (records.empty() || records.back().at("op") != "props") {
    ADD_FAILURE() << "no props at the end";
    return Json::object();
  }
  return records.back().at("values");
}

TEST(Trace, ExamplesGiveTheirCommittedRecords) {
  for (const std::string name : {"hruler", "vruler"}) {
    SCOPED_TRACE(name);
    const std::string expected = ReadSource("examples/" + name + ".jsonl");
    // An unreadable expectation comes back empty from ReadSource; stopping here keeps that apart
    // from a real difference in the records.
    ASSERT_FALSE(expected.empty());
    const TToolResult r =
        RunTool({"trace", std::string(VKRULERS_SOURCE_DIR) + "/examples/" + name + ".trace"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected);
    // ordered_json keeps keys as they were written, so begin() is the first key on the line. A
    // JSON type that sorts its keys could not check this.
    for (const Json& record : Records(r.Out)) EXPECT_EQ(record.begin().key(), "op") << record;
  }
  const TToolResult demo =
      RunTool({"trace", std::string(VKRULERS_SOURCE_DIR) + "/examples/demo.trace"});
  EXPECT_EQ(demo.Status, 0) << demo.Err;
  // The demo has no expected file here; it only has to succeed and to end with a dump.
  EXPECT_EQ(Ops(Records(demo.Out)).back(), "props");
}

TEST(Trace, BadInputStopsAtItsLineAndKeepsWhatCameBefore) {
  const struct {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"call RaiseToPower 2 3\nfrob\n", 2, "unknown command \"frob\""},
      {"create THRuler\nset Foo 1\n", 2, "unknown property \"Foo\" of THRuler"},
      {"create THRuler\nset Font.Style 1\n", 2, "unknown property \"Font.Style\""},
      {"create TMyControl\n", 1, "unknown class \"TMyControl\""},
      {"create thruler\n", 1, "unknown class \"thruler\""},
      {"create THRuler\nset XMin 1,5\n", 2,
       "invalid value \"1,5\" for XMin: expected a real number"},
      {"create THRuler\nset XMax 1e999\n", 2, "for XMax: expected a real number"},
      {"create THRuler\nset Decimals 256\n", 2,
       "invalid value \"256\" for Decimals: expected an integer from 0 to 255"},
      {"create THRuler\nset Width 2147483648\n", 2, "for Width: expected an integer"},
      {"create THRuler\nset Left 1.5\n", 2,
       "invalid value \"1.5\" for Left: expected an integer from -2147483648 to 2147483647"},
      {"create THRuler\nset LengthUnits luFeet\n", 2,
       "expected one of luActualInches, luActualMM, luCustom"},
      {"create TVRuler\nset DivisionPlacement dpTop\n", 2,
       "expected one of dpLeft, dpRight, dpVMiddle"},
      {"create THRuler\nset Visible yes\n", 2, "for Visible: expected true or false"},
      {"create THRuler\nset Color red\n", 2, "for Color: expected #RRGGBB"},
      {"create THRuler\nset Font \"Arial\"\n", 2, "Font is an object"},
      // A word that begins with # and is not a colour begins a comment.
      {"create THRuler\nset Color #12345\n", 2, "VALUE is missing (usage: set NAME VALUE)"},
      {"create THRuler\nset XMin\n", 2, "VALUE is missing"},
      {"create THRuler\ncreate TVRuler\n", 2, "a second create: the ruler was created at line 1"},
      {"paint\n", 1, "\"paint\" needs a ruler"},
      {"# first\n\nset XMin 1\n", 3, "\"set\" needs a ruler"},
      {"call ProperColor clRed\n", 1, "\"call ProperColor\" needs a ruler"},
      {"print 0 0 true true\n", 1, "\"print\" needs a ruler"},
      {"dump\n", 1, "\"dump\" needs a ruler"},
      {"create THRuler\npaint now\n", 2, "too many words: \"now\""},
      {"create THRuler\ncall SetProperDecimals 1\n", 2, "too many words: \"1\""},
      {"create THRuler\nset XMin 1 2\n", 2, "too many words: \"2\""},
      {"screen 1920\n", 1, "PPI is missing (usage: screen WIDTH PPI)"},
      {"screen 1920 96.5\n", 1, "for PPI: expected an integer"},
      {"printer 1 2 3 4 5\n", 1, "LOGPIXELSY is missing"},
      {"owner #GGGGGG\n", 1, "COLOR is missing"},
      {"owner clPink\n", 1, "for COLOR: expected #RRGGBB"},
      {"create THRuler\nprint 0 0 yes true\n", 2, "for DOBEGINDOC: expected true or false"},
      {"create THRuler\nprint 0 0 true\n", 2, "DOENDDOC is missing"},
      {"create THRuler\ncall SetBevel bvRaised bvFoo 1\n", 2, "for OUTER: expected one of"},
      {"create THRuler\ncall Frob\n", 2, "unknown method \"Frob\""},
      {"call\n", 1, "NAME is missing"},
      {"call RaiseToPower 2\n", 1, "EXPONENT is missing (usage: call RaiseToPower BASE EXPONENT)"},
      {"create THRuler\nset Font.Name \"Arial\n", 2, "no closing double quote"},
      {"create THRuler\nset Font.Name \"Arial\"x\n", 2, "closing double quote must be followed"},
      {"create THRuler\nset Font.Name Ari\"al\n", 2, "a double quote may only begin a word"},
      {"create THRuler\nset Font.Name \"\xff\"\n", 2, "word 3 is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const TToolResult r = RunTrace(c.script);
    EXPECT_EQ(r.Status, 2);
    EXPECT_THAT(r.Err, HasSubstr(": line " + std::to_string(c.line) + ": "));
    EXPECT_THAT(r.Err, HasSubstr(c.message));
    // The output is that of the lines before the bad one, run alone.
    std::string before = c.script;
    std::size_t at = 0;
    for (int k = 1; k < c.line; ++k) at = before.find('\n', at) + 1;
    before.resize(at);
    EXPECT_EQ(r.Out, RunTrace(before).Out);
  }
}

// The two paths fail at different steps: the first cannot be opened, while the directory is only
// found out when it is read. Both must give the status of a bad script and no records.
TEST(Trace, ScriptThatCannotBeReadIsBadInput) {
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/nonexistent/ruler.trace", "cannot open the script \"/nonexistent/ruler.trace\""},
      {"/", "cannot read the script \"/\": Is a directory"},
  };
  for (const auto& c : cases) {
    const TToolResult r = RunTool({"trace", c.path});
    EXPECT_EQ(r.Status, 2) << c.path;
    EXPECT_THAT(r.Err, HasSubstr(c.message));
    EXPECT_EQ(r.Out, "");
  }
}

// Errors go to standard error with status 2 and help goes to standard output with status 0. Asking
// for help also lifts the need for SCRIPT: "trace" alone is refused, "trace --help" is not.
TEST(Trace, CommandLine) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* text;  // in standard output for status 0, in standard error otherwise
  } cases[] = {
      {{}, 2, "a subcommand is required"},
      {{"frob"}, 2, "frob"},
      {{"trace"}, 2, "SCRIPT is required"},
      {{"trace", "a.trace", "b.trace"}, 2, "b.trace"},
      {{"trace", "--bogus", "a.trace"}, 2, "--bogus"},
      {{"--help"}, 0, "trace"},
      {{"trace", "--help"}, 0, "print XOFFSET YOFFSET DOBEGINDOC DOENDDOC"},
  };
  for (const auto& c : cases) {
    const TToolResult r = RunTool(c.args);
    EXPECT_EQ(r.Status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_THAT(c.status == 0 ? r.Out : r.Err, HasSubstr(c.text));
  }
}

TEST(Trace, ScriptFromStandardInput) {
  const TToolResult r = RunTool({"trace", "-"}, "call RaiseToPower 10 2\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  // The whole output is compared, including the final newline and the ".0" that marks the value as
  // a real number.
  EXPECT_EQ(r.Out, "{\"op\":\"result\",\"call\":\"RaiseToPower\",\"value\":100.0}\n");
  const TToolResult bad = RunTool({"trace", "-"}, "paint\n");
  // For standard input the message names the script "-", in the place where a file's path would
  // be.
  EXPECT_THAT(bad.Err, HasSubstr("vkruler trace: -: line 1: "));
}

TEST(Trace, CommentsQuotingAndLineEndings) {
  // Each line but the last ends in CR LF, so a carriage return left on a word would spoil values
  // such as "false". The last line has no line ending and its command is quoted; Props fails
  // unless it still runs as a dump.
  const Json values = Props(
      "# a comment line\r\n"
      "   # an indented comment\r\n"
      "\r\n"
      "create\tTHRuler   # a comment after the command\r\n"
      "set Visible false\r\n"
      "set Color #FF0000 #not-a-colour starts a comment\r\n"
      "set TicColor #00ff80\r\n"
      "set Font.Name \"a \\\"quoted\\\" \\\\ name # not a comment\"\r\n"
      "\"dump\"");
  EXPECT_EQ(values.at("Color"), "#FF0000");
  // Colours are written in upper case, whatever case the script used.
  EXPECT_EQ(values.at("TicColor"), "#00FF80");
  EXPECT_EQ(values.at("Font").at("name"), "a \"quoted\" \\ name # not a comment");
}

TEST(Trace, DumpOfANewRulerListsEveryPropertyInTableOrder) {
  const std::vector<Json> records = GoodRun("create THRuler\ndump\n");
  ASSERT_FALSE(records.empty());
  // Comparing the text, not single values, fixes the order of the properties as well as the number
  // format: reals such as 0.0 keep their fraction, integers such as 33 have none.
  EXPECT_EQ(records.back().dump(),
            R"({"op":"props","class":"THRuler","values":{"Align":"alNone","Color":"clBtnFace",)"
            R"("Decimals":0,"Height":33,"XMin":0.0,"XMax":100.0,"XDiv":0.0,"LeftToRight":true,)"
            R"("ShowBorder":true,"DivisionPlacement":"dpTop","LengthUnits":"luCustom",)"
            R"("Width":200,"Visible":true,"Font":{"name":"arial","size":6,"color":"#000000"},)"
            R"("ParentFont":true,"ParentColor":true,"TicColor":"#000000","AutoColor":true,)"
            R"("BevelInner":"bvNone","BevelOuter":"bvRaised","BevelWidth":1,)"
            R"("BevelColor":"clBtnFace","AutoDecimals":true,"InchDivisions":8,)"
            R"("LabelFormat":"lfFixed","AutoLabelFormat":false,"Left":0,"Top":0,)"
            R"("PrintOffsetX":0,"PrintOffsetY":0}})");
}

TEST(Trace, SetPlacesTheRulerWithoutAPaint) {
  // Neither line may add a record. The dump below then shows that the values were stored, so the
  // silence does not come from the lines having been ignored.
  EXPECT_EQ(AddedBy("create TVRuler\n", "set Left 5\nset Top -7\n"), std::vector<Json>{});
  const Json placed = Props("create TVRuler\nset Left 5\nset Top -7\ndump\n");
  EXPECT_EQ(placed.at("Left"), 5);
  EXPECT_EQ(placed.at("Top"), -7);
}

TEST(Trace, PropsWriteRealsThatReadBackAndKeepSystemColours) {
  // Invisible, so that the range setters do not paint these ranges.
  const TToolResult r = RunTrace(
      "owner clHighlight\ncreate TVRuler\nset Visible false\n"
      "set YMax -0\nset YMin -inf\nset YDiv 1e-300\nset BevelColor clBtnShadow\ndump\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Checked in the raw text because a parsed -0.0 compares equal to 0.0, which would hide a lost
  // sign. JSON has no number for infinity, hence the string "-inf".
  EXPECT_THAT(r.Out, HasSubstr(R"("YMin":"-inf","YMax":-0.0,"YDiv":1e-300,)"));
  const Json values = Records(r.Out).back().at("values");
  // The owner's colour was set before the ruler was created, and system colours keep their names
  // instead of becoming #RRGGBB.
  EXPECT_EQ(values.at("Color"), "clHighlight");
  EXPECT_EQ(values.at("BevelColor"), "clBtnShadow");
  EXPECT_EQ(values.at("TicColor"), "#FFFFFF");  // white on the dark highlight colour
  EXPECT_EQ(values.at("AutoColor"), false);

  EXPECT_THAT(RunTrace("create THRuler\nset Visible false\nset XMax inf\ndump\n").Out,
              HasSubstr(R"("XMax":"inf")"));
}

TEST(Trace, CallsReportTheirResults) {
  const std::vector<Json> records =
      AddedBy("create THRuler\n",
              "call RaiseToPower -2 3\ncall RaiseToPower 2 nan\ncall RaiseToPower 0 0\n"
              "call SetProperDecimals\ncall DoubleToString 20\n"
              "call ProperColor #7F7F80\ncall ProperColor #7F8080\ncall HighLightColor #000000\n"
              "call ShadowColor clWindow\ncall SetBevel bvRaised bvRaised 2\n");
  // The records appear in the order things happen, so the message shown during RaiseToPower 0 0
  // precedes that call's result. The two ProperColor inputs differ by one in green (channel sums
  // 382 and 383 of 765), and the answer flips from white to black between them. SetBevel with two
  // equal bevels of width 2 draws a single frame of width 4 around the default 200 by 33 ruler,
  // and its result is null.
  const std::vector<std::string> expected{
      R"({"op":"result","call":"RaiseToPower","value":-8.0})",
      R"({"op":"result","call":"RaiseToPower","value":"nan"})",
      R"({"op":"message","text":"Error: Zero raised to the zero power is undefined"})",
      R"({"op":"result","call":"RaiseToPower","value":1.0})",
      R"({"op":"result","call":"SetProperDecimals","value":0})",
      R"({"op":"result","call":"DoubleToString","value":"20"})",
      R"({"op":"result","call":"ProperColor","value":"#FFFFFF"})",
      R"({"op":"result","call":"ProperColor","value":"#000000"})",
      R"({"op":"result","call":"HighLightColor","value":"#323232"})",
      R"({"op":"result","call":"ShadowColor","value":"#A0A0A0"})",
      R"({"op":"frame","canvas":"control","left":0,"top":0,"right":200,"bottom":33,)"
      R"("topleft":"#E6E6E6","bottomright":"#9A9A9A","width":4})",
      R"({"op":"result","call":"SetBevel","value":null})",
  };
  std::vector<std::string> lines;
  for (const Json& r : records) lines.push_back(r.dump());
  EXPECT_EQ(lines, expected);
}

TEST(Trace, OwnerColourPassesToARulerWithParentColourWithoutAPaint) {
  // Passing on the owner's colour must not produce a record; the dumps below show where the colour
  // went.
  EXPECT_EQ(AddedBy("create THRuler\n", "owner #000000\n"), std::vector<Json>{});
  const Json follows = Props("create THRuler\nowner #000000\ndump\n");
  EXPECT_EQ(follows.at("Color"), "#000000");
  EXPECT_EQ(follows.at("ParentColor"), true);
  // Setting Color turns ParentColor off, so a later change of the owner's colour no longer reaches
  // the ruler.
  const Json own = Props("create THRuler\nset Color clRed\nowner #000000\ndump\n");
  EXPECT_EQ(own.at("Color"), "#FF0000");
  EXPECT_EQ(own.at("ParentColor"), false);
}

TEST(Trace, PrintUsesThePrinterOfTheScript) {
  const std::vector<Json> records = AddedBy("printer 4800 7016 203 297 600 600\ncreate THRuler\n",
                                            "print 1 0.5 true true\ndump\n");
  // Stops the test before the fixed positions below are indexed.
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records.front().at("op"), "begindoc");
  EXPECT_EQ(records[1].at("op"), "paint");
  // The dump's props record is last, so the end of the print job is the one before it.
  EXPECT_EQ(records[records.size() - 2].at("op"), "enddoc");
  // 4800 pixels across 203 mm: 601 pixels per inch; 300.5 goes to the even 300.
  EXPECT_EQ(records.back().at("values").at("PrintOffsetX"), 601);
  EXPECT_EQ(records.back().at("values").at("PrintOffsetY"), 300);
  // Without this flag the loop would pass even if no rectangle had been printed.
  bool printed = false;
  for (const Json& r : records) {
    // The ruler is 200 wide by default, so it prints 200 * 2.5 = 500 pixels wide; shifted by the
    // offset of 601, its right edge is at 1101.
    if (r.at("op") == "rect") {
      EXPECT_EQ(r.at("canvas"), "printer");
      // DeviceScale is PageWidth / Screen.Width = 2.5 at the default screen of 1920.
      EXPECT_EQ(r.at("right"), 601 + 500);
      printed = true;
    }
  }
  EXPECT_TRUE(printed);
}

TEST(Trace, PrintWhoseBeginDocFailsOpenedNoJob) {
  // The first print passes false for DOENDDOC and leaves its job open, so the second cannot begin
  // one. AddedBy still requires status 0: an exception inside a command becomes a record and does
  // not end the run.
  const std::vector<Json> records =
      AddedBy("create THRuler\nprint 0 0 true false\n", "print 0 0 true false\n");
  // The exception is the only record. An "abortdoc" here would mean that the failed print had
  // closed the job of the earlier one.
  ASSERT_EQ(Ops(records), std::vector<std::string>{"exception"});
  EXPECT_THAT(records[0].at("message").get<std::string>(), HasSubstr("Printing in progress"));
}

TEST(Trace, PrintWhosePaintFailsAbandonsItsOwnJob) {
  // The second tick of a step far wider than the range maps beyond any pixel,
  // and the vertical ruler lets that error leave Paint.
  const std::string setup = "create TVRuler\nset Visible false\nset YMax 1e-300\nset YDiv 1\n";
  const std::vector<Json> records = AddedBy(setup, "print 0 0 true true\n");
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front().at("op"), "begindoc");
  // The job is abandoned before the exception is reported, so these are the last two records, in
  // this order.
  EXPECT_EQ(records[records.size() - 2].at("op"), "abortdoc");
  EXPECT_EQ(records.back().at("op"), "exception");
  // The job is closed and the ruler draws on its own canvas again.
  const std::vector<Json> after = AddedBy(setup + "print 0 0 true true\n", "set YMax 10\npaint\n");
  ASSERT_FALSE(after.empty());
  // Records without a canvas say nothing about where the ruler draws and are passed over.
  for (const Json& r : after) {
    if (r.contains("canvas")) {
      EXPECT_EQ(r.at("canvas"), "control") << r;
    }
  }
  // Had the abandoned job stayed open, this print would give an exception first, as in the test
  // before. YMax is set to 10 so that the paint itself no longer fails.
  EXPECT_EQ(
      Ops(AddedBy(setup + "print 0 0 true true\n", "set YMax 10\nprint 0 0 true true\n")).front(),
      "begindoc");
}

// A run writes whole records up to --max-output: the one that would pass it
// is left out, and the run stops there with status 2; those before it stay.
TEST(Trace, RecordsStopWholeAtTheOutputLimit) {
  const std::string script = "create THRuler\npaint\nprint 0 0 true true\npaint\n";
  const TToolResult whole = RunTrace(script);
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  const std::vector<std::string> lines = Lines(whole.Out);
  ASSERT_GT(lines.size(), 10u);
  // The limit counts the newline that ends each record, hence the 1.
  const std::size_t first = lines[0].size() + 1;
  const std::size_t all = whole.Out.size();
  // The middle of the output falls inside the print job.
  for (std::size_t limit : {all, all - 1, all / 2, first, first - 1, std::size_t{0}}) {
    SCOPED_TRACE(limit);
    std::string expected;
    for (const std::string& line : lines) {
      // A line is taken only if its text and its newline both fit, which is the rule the tool is
      // held to.
      if (expected.size() + line.size() + 1 > limit) break;
      expected += line + "\n";
    }
    // The process id keeps test processes that run at the same time from sharing the file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("vkruler-limit-" + std::to_string(::getpid()) + ".trace");
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before the tool reads it.
    std::ofstream(file) << script;
    const TToolResult r = RunTool({"trace", "--max-output", std::to_string(limit), file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(r.Out, expected);
    if (limit == all) {
      EXPECT_EQ(r.Status, 0) << r.Err;
    } else {
      EXPECT_EQ(r.Status, 2);
      EXPECT_THAT(r.Err, HasSubstr("the records reached the output limit of " +
                                   std::to_string(limit) + " bytes"));
    }
  }
}

TEST(Trace, OutputLimitsAreBytesWithBinarySuffixes) {
  const std::string script = "create THRuler\npaint\npaint\n";
  const std::string out = RunTrace(script).Out;
  // The output has to be longer than 2K, or the limits of 1024 and 2048 bytes would cut nothing
  // off and prove nothing.
  ASSERT_GT(out.size(), 2048u);
  // Suffixes are powers of 1024 and case matters: "1K" and "1KiB" are both 1024, "1k" is refused.
  // The last two refusals are overflows: 18446744073709551616 is 2^64, and 17179869184G is 2^34 *
  // 2^30, the same number.
  struct TCase {
    std::string Limit;
    std::size_t Bytes;  // 0: refused
  } cases[] = {{"1K", 1024},
               {"1KiB", 1024},
               {"2K", 2048},
               {"1M", 1 << 20},
               {"1GiB", 1 << 30},
               {"", 0},
               {"1k", 0},
               {"1T", 0},
               {"-1", 0},
               {"1.5K", 0},
               {"18446744073709551616", 0},
               {"17179869184G", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Limit);
    const TToolResult r = RunTool({"trace", "--max-output", c.Limit, "-"}, script);
    if (c.Bytes == 0) {
      EXPECT_EQ(r.Status, 2);
      // A refused limit is an error of the command line, so not even the first records of the
      // script may appear.
      EXPECT_EQ(r.Out, "");
      EXPECT_THAT(r.Err, HasSubstr("--max-output"));
    } else {
      EXPECT_LE(r.Out.size(), c.Bytes);
      // What is written must be an unchanged beginning of the unlimited output; the status then
      // depends on whether all of that output fits.
      EXPECT_EQ(out.substr(0, r.Out.size()), r.Out);
      EXPECT_EQ(r.Status, out.size() <= c.Bytes ? 0 : 2) << r.Err;
    }
  }
}

}  // namespace
}  // namespace vkruler::test
