// Form files that cannot be read, and forms that cannot be stored: each gives
// its message with the place, and creates nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FormTestSupport.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormStream.h"
#include "vkrulers/VkRulers.h"

namespace formtest {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Fixture for loads and stores that must fail. The live count of TProbe serves as the leak
// detector: a probe created before the fault and not destroyed keeps it above zero.
class FormErrors : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
  // Runs after the test body has returned, when the forms local to it are destroyed, so probes
  // they owned are gone by now.
  void TearDown() override { EXPECT_EQ(TProbe::Live, 0) << "a probe outlived its failed load"; }

  // Reads `text`, which must fail at line:column with `reason` in the message.
  static void ExpectError(const std::string& text, int line, int column,
                          const std::string& reason) {
    // Only EReadError is caught; an exception of another type leaves this function and fails the
    // test.
    try {
      vcl::FormFromText(text, "bad.vkform");
      ADD_FAILURE() << "read without error";
    } catch (const vcl::EReadError& e) {
      EXPECT_EQ(e.File(), "bad.vkform");
      EXPECT_EQ(e.Line(), line) << e.what();
      EXPECT_EQ(e.Column(), column) << e.what();
      EXPECT_THAT(e.Reason(), HasSubstr(reason));
      // The message is put together from the parts checked above, for example "bad.vkform:5:12: "
      // followed by the reason.
      EXPECT_EQ(std::string(e.what()), "bad.vkform:" + std::to_string(line) + ":" +
                                           std::to_string(column) + ": " + e.Reason());
    }
    // Checked after each load as well as in TearDown, so that a leaked probe is reported with the
    // case that left it.
    EXPECT_EQ(TProbe::Live, 0);
  }
};

// A form with a probe and a ruler; the cases' lines go into the ruler, from line 5.
const std::string kHead = "object Form1: TForm\n  object P1: TProbe\n  end\n  object R: THRuler\n";
// Closes the ruler, then the form, so that a case's own lines are what makes the text fail.
const std::string kTail = "  end\nend\n";

TEST_F(FormErrors, EachFaultIsReportedWhereItIs) {
  // Text is a std::string because one case contains a zero byte, at which a plain C string would
  // end. Reason needs to be only a part of the message.
  struct TCase {
    std::string Text;
    int Line, Column;
    const char* Reason;
  };
  const auto body = [](const std::string& lines) { return kHead + lines + kTail; };
  // Lines and columns count from 1. In "    XMin = abc" the name starts at column 5 and the value
  // at 12, so a bad value is reported at 12 and an unknown name at 5. Something missing is
  // reported just past the last character: "    Width =" has 11 characters, giving column 12. In
  // the case with the two-byte character C3 A9, the stray x is the 22nd byte but stands at column
  // 21.
  const TCase cases[] = {
      // The file's structure.
      {"", 1, 1, "the file holds no form: expected 'object'"},
      {"// nothing\n\n", 3, 1, "the file holds no form"},
      {"Left = 1\n", 1, 1, "expected 'object' before the first property"},
      {"object\n", 1, 7, "expected a name or a class after 'object'"},
      {"object F:\n", 1, 10, "expected a class name after ':'"},
      {"object R: THRuler\nend\n", 1, 11, "the outer object must be a TForm, not a THRuler"},
      {"object F: TForm\n  object X: TFoo\n  end\nend\n", 2, 13,
       "unknown class TFoo: no class of that name is registered"},
      {"object F: TForm\n  object P1: TProbe\n  end\n  object P1: TProbe\n  end\nend\n", 4, 10,
       "the name P1 is already used on line 2"},
      {body("    object Q: TProbe\n    end\n"), 5, 5,
       "R (THRuler) cannot hold other objects: only the form holds components"},
      {"object F: TForm\nend\nend\n", 3, 1, "unexpected text after the end of the form"},
      {"end\n", 1, 1, "'end' without 'object'"},
      {"object F: TForm\n  object R: THRuler\n  end\n", 4, 1,
       "the file ends inside F (TForm) of line 1: 'end' is missing"},
      {"object F: TForm\n  Left = 1", 2, 11, "the file ends inside F (TForm)"},
      {body("    %\n"), 5, 5, "expected 'object', 'end' or a property name, not '%'"},
      {body("    Width 5\n"), 5, 11, "expected '=' after Width, not '5'"},
      {body("    Width =\n"), 5, 12, "expected a value for Width after '='"},
      {body("    Width = 5 6\n"), 5, 15, "unexpected text after the value"},
      {body("    Font.Name = 'Arial\n"), 5, 17, "the string has no closing quote"},
      // Names.
      {body("    Foo = 1\n"), 5, 5, "THRuler has no property Foo"},
      {body("    Font.Bold = True\n"), 5, 10, "Font has no property Bold"},
      {body("    Width.X = 1\n"), 5, 10, "Width has no attributes: it is not an object"},
      {body("    Font = 1\n"), 5, 5,
       "Font is an object: give its attributes one a line, as Font.Name"},
      {body("    Width = 5\n    Width = 6\n"), 6, 5, "Width is given twice (first on line 5)"},
      {"object F: TForm\n  object P: TProbe\n    Visible = False\n  end\nend\n", 3, 5,
       "TProbe has no property Visible"},
      // Values.
      {body("    XMin = abc\n"), 5, 12, "XMin: 'abc' is not a real"},
      {body("    XMin = 1e5e5\n"), 5, 12, "XMin: '1e5e5' is not a real"},
      {body("    XMax = 1e999\n"), 5, 12, "XMax: 1e999 is out of the range of a real"},
      {body("    XMax = -1e-999\n"), 5, 12, "out of the range of a real"},
      {body("    Decimals = 256\n"), 5, 16, "Decimals: 256 is out of the range 0 to 255"},
      {body("    Decimals = -1\n"), 5, 16, "Decimals: -1 is out of the range 0 to 255"},
      {body("    Width = 99999999999999999999\n"), 5, 13,
       "out of the range -2147483648 to 2147483647"},
      {body("    Width = 1.5\n"), 5, 13, "Width: '1.5' is not an integer"},
      {body("    Width = 'a'\n"), 5, 13, "Width takes an integer, not a string"},
      {body("    ShowBorder = true\n"), 5, 18,
       "ShowBorder: 'true' is not a boolean: write True or False"},
      {body("    LengthUnits = luFeet\n"), 5, 19,
       "LengthUnits: 'luFeet' is not a value of TLengthUnits (luActualInches, luActualMM, "
       "luCustom)"},
      {body("    TicColor = clFoo\n"), 5, 16, "TicColor: 'clFoo' is not a colour"},
      {body("    TicColor = $123456789\n"), 5, 16, "has more than 8 hex digits"},
      {body("    TicColor = $\n"), 5, 16, "TicColor: '$' is not a colour"},
      {body("    Font.Name = Arial\n"), 5, 17, "Font.Name: 'Arial' is not a string"},
      {body("    Font.Name = #256\n"), 5, 17, "character code #256 is out of the range 0 to 255"},
      {body("    Font.Name = #\n"), 5, 17, "expected a character code after '#'"},
      // Bytes that are not text; columns count characters.
      {body("    Font.Name = '\xFF'\n"), 5, 18, "invalid UTF-8 byte 0xFF"},
      {body("    Font.Name = '\xED\xA0\x80'\n"), 5, 18, "invalid UTF-8 byte 0xED"},
      {body("    Font.Name = '\xC0\xAF'\n"), 5, 18, "invalid UTF-8 byte 0xC0"},
      {body(std::string("    Wi\0dth = 1\n", 15)), 5, 7, "control character 0x00 is not allowed"},
      {body("    Font.Name = '\xC3\xA9' x\n"), 5, 21, "unexpected text after the value"},
      {"\x89PNG\r\n\x1A\n", 1, 1, "invalid UTF-8 byte 0x89: this is not a text file"},
  };
  for (const TCase& c : cases) {
    // Adds the start of the case's text to its failure messages, as all cases share the same
    // check.
    SCOPED_TRACE(c.Text.substr(0, 200));
    ExpectError(c.Text, c.Line, c.Column, c.Reason);
  }
}

TEST_F(FormErrors, SetterThatRaisesUndoesTheWholeLoad) {
  ExpectError(
      "object F: TForm\n  object P1: TProbe\n  end\n  object R: THRuler\n  end\n"
      "  object P2: TProbe\n    Count = 3\n    Fail = True\n  end\nend\n",
      8, 5, "cannot set Fail of P2 (TProbe): the probe refuses");
}

TEST_F(FormErrors, HostileInputEndsInBoundedTimeAndMemory) {
  const std::string form = "object F: TForm\n";
  std::string nested = form;
  for (int i = 0; i < 200000; ++i) nested += "object A: THRuler\n";
  ExpectError(nested, 3, 1, "A (THRuler) cannot hold other objects");

  // The fault is placed at the first byte beyond the limit, column 65537, not at the number that
  // starts in column 10.
  ExpectError(form + "  Left = " + std::string(10'000'000, '1') + "\nend\n", 2,
              static_cast<int>(vcl::kMaxFormLineLength) + 1, "the line is longer than 65536 bytes");
  // 60000 digits stay below the line limit, so this text gets as far as the range check of the
  // value.
  ExpectError(form + "  Left = " + std::string(60000, '9') + "\nend\n", 2, 10,
              "is out of the range");
  const std::string probe = form + "  object P: TProbe\n";
  ExpectError(probe + "    Ratio = 1" + std::string(60000, '0') + "\n", 3, 13,
              "is out of the range of a real");
  // About 1e-60001, too small for a double. It must be refused, not quietly read as 0.
  ExpectError(probe + "    Ratio = 0." + std::string(60000, '0') + "1\n", 3, 13,
              "is out of the range of a real");
  ExpectError(probe + "    Caption = '" + std::string(vcl::kMaxFormStringLength + 1, 'x') + "'\n",
              3, 15, "the string is longer than 8192 bytes");

  std::string many = form;
  for (std::size_t i = 0; i <= vcl::kMaxFormComponents; ++i) many += "  object TProbe\n  end\n";
  ExpectError(many, static_cast<int>(2 * vcl::kMaxFormComponents) + 2, 3,
              "the form holds more than 10000 components");

  // ExpectError does not fit here: a file refused for its size has no place in it, so the message
  // carries no line or column and Line() is 0.
  try {
    vcl::FormFromText(std::string(vcl::kMaxFormFileSize + 1, ' '), "big.vkform");
    ADD_FAILURE() << "read without error";
  } catch (const vcl::EReadError& e) {
    EXPECT_EQ(std::string(e.what()), "big.vkform: the file is larger than 16777216 bytes");
    EXPECT_EQ(e.Line(), 0);
  }
}

TEST_F(FormErrors, EveryTruncationOfAFileIsAnError) {
  vcl::TForm form;
  (new vkrulers::THRuler(&form))->SetName("HRuler1");
  (new TProbe(&form))->SetCaption("it's");
  const std::string text = vcl::FormToText(form);
  // Without its last line end the text is still whole.
  EXPECT_NO_THROW(vcl::FormFromText(text.substr(0, text.size() - 1)));
  // Covers the prefixes from the empty text up to all but the last two bytes; the one lacking just
  // the last byte was accepted above.
  for (std::size_t n = 0; n + 1 < text.size(); ++n) {
    EXPECT_THROW(vcl::FormFromText(text.substr(0, n)), vcl::EReadError) << n;
  }
}

TEST_F(FormErrors, FilesThatCannotBeRead) {
  const fs::path dir = fs::temp_directory_path() / "vkrulers-forms-unreadable";
  // The directory has a fixed name, so leftovers of an interrupted run are cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path big = dir / "big.vkform";
  { std::ofstream(big) << "object F: TForm\nend\n"; }
  // Extends the file to one byte over the limit without writing the bytes here. The stream above
  // is a temporary, already flushed and closed at this point.
  fs::resize_file(big, vcl::kMaxFormFileSize + 1);
  struct TCase {
    fs::path Path;
    const char* Reason;
  };
  for (const TCase& c :
       {TCase{dir / "missing.vkform", "cannot open the file: No such file"},
        TCase{dir, "is a directory"}, TCase{big, "the file is larger than 16777216 bytes"}}) {
    try {
      vcl::LoadForm(c.Path);
      ADD_FAILURE() << c.Path;
    } catch (const vcl::EReadError& e) {
      // The error names the path as it was given to LoadForm, directory included.
      EXPECT_EQ(e.File(), c.Path.string());
      EXPECT_THAT(e.what(), HasSubstr(c.Reason));
    }
  }
  fs::remove_all(dir);
}

TEST_F(FormErrors, FormsThatCannotBeStored) {
  struct TCase {
    const char* Reason;
    std::function<void(vcl::TForm&)> Build;
  };
  // Differs from TProbe only in its class name, which RegisterTestClasses does not register. It
  // still counts in TProbe::Live.
  struct TStray : TProbe {
    using TProbe::TProbe;
    std::string_view ClassName() const override { return "TStray"; }
  };
  // Each builder makes a form that is legal in memory, since the setters accept these values; the
  // fault must come out on storing. Count, for one, takes 5000 although its table entry ends at
  // 1000. A component without a name is called by its class in the message, as in "the TProbe".
  const TCase cases[] = {
      {"cannot store my ruler (THRuler): its name is not an identifier",
       [](vcl::TForm& f) { (new vkrulers::THRuler(&f))->SetName("my ruler"); }},
      {"cannot store R (TVRuler): another component has the same name",
       [](vcl::TForm& f) {
         (new vkrulers::THRuler(&f))->SetName("R");
         (new vkrulers::TVRuler(&f))->SetName("R");
       }},
      {"cannot store the TStray: its class is not registered",
       [](vcl::TForm& f) { new TStray(&f); }},
      {"cannot store Font.Name of the THRuler: it is longer than 8192 bytes",
       [](vcl::TForm& f) {
         (new vkrulers::THRuler(&f))
             ->Font()
             .SetName(std::string(vcl::kMaxFormStringLength + 1, 'x'));
       }},
      {"cannot store Count of the TProbe: 5000 is out of its range",
       [](vcl::TForm& f) { (new TProbe(&f))->SetCount(5000); }},
  };
  for (const TCase& c : cases) {
    // A new form for each case, which owns what Build creates and destroys it at the end of the
    // round, so no component reaches the next case.
    vcl::TForm form;
    c.Build(form);
    try {
      vcl::FormToText(form);
      ADD_FAILURE() << c.Reason;
    } catch (const vcl::EWriteError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.Reason));
    }
  }
}

}  // namespace
}  // namespace formtest
