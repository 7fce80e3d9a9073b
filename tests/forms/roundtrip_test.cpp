// Forms stored and read back: the same properties, the same paint.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "FormTestSupport.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormStream.h"
#include "vkrulers/VkRulers.h"

namespace formtest {
namespace {

namespace fs = std::filesystem;
using vcl::TPropValue;
using vkrulers::THRuler;
using vkrulers::TVRuler;

// Each test registers the streamed classes first, because the reader makes components from the
// class names in the text. Repeating the call for every test does no harm: the registration
// happens once.
class FormRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }

  // Goes from form to text, from the text to a second form, and from that form to text again. The
  // check does not stop the test, so the caller still gets the loaded form to compare. The trace
  // ends with this method: failures the caller reports later do not show the text.
  static std::unique_ptr<vcl::TForm> ReadBack(const vcl::TForm& form) {
    const std::string text = vcl::FormToText(form);
    SCOPED_TRACE(text);
    auto loaded = vcl::FormFromText(text, "roundtrip.vkform");
    // A form read back is stored as the same text.
    EXPECT_EQ(vcl::FormToText(*loaded), text);
    return loaded;
  }
};

// Assigns `value` through the property table; "*Min", "*Max", "*Div" and
// "*Direction" name the axis properties of either ruler.
void Set(vcl::TComponent& ruler, std::string name, const TPropValue& value) {
  // Any component that is not a THRuler counts as vertical, so "*Max" becomes XMax on a THRuler
  // and YMax on anything else.
  const bool horizontal = dynamic_cast<THRuler*>(&ruler) != nullptr;
  // This must come before the general star rule, which would make "XDirection" or "YDirection" of
  // it. The two directions have names of their own.
  if (name == "*Direction") name = horizontal ? "LeftToRight" : "BottomToTop";
// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  if (name.starts_with('*')) name = (horizontal ? "X" : "Y") + name.substr(1);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // The name goes through its own setter, not the property table. The value must hold a string, or
  // std::get throws.
  if (name == "Name") return ruler.SetName(std::get<std::string>(value));
  // A dotted name such as "Font.Size" leads to a property of a sub-object, so the value is set on
  // the object the lookup returns, which need not be the ruler.
  const vcl::TPropTarget target = vcl::ResolveProperty(ruler, name);
  // A failed assertion leaves only this function. The calling test is marked as failed but goes on
  // with its next setting.
  ASSERT_NE(target.Prop, nullptr) << name;
  vcl::SetPropValue(*target.Object, *target.Prop, value);
}

TEST_F(FormRoundTrip, EveryRulerIsReproduced) {
  using V = TPropValue;
  using I = std::int64_t;
  // The order of Sets matters, since setters have side effects: a later Decimals turns off an
  // AutoDecimals set before it, and the other way round.
  struct TCase {
    const char* Name;
    vcl::TColor FormColor;
    std::vector<std::pair<std::string, TPropValue>> Sets;  // applied to both rulers in turn
  };
  // Colours and enumeration values are passed as 64-bit integers, reals as double. Among the
  // reals, 0.1 + 0.2 is 0.30000000000000004, so it comes back equal only if the writer keeps all
  // 17 significant digits.
  const TCase cases[] = {
      {"defaults", vcl::clBtnFace, {}},
      {"defaults on a dark form", vcl::clNavy, {}},
      {"automatic decimals computed", vcl::clBtnFace, {{"*Max", V(0.5)}}},
      {"decimals given", vcl::clBtnFace, {{"Decimals", V(I{3})}}},
      {"no decimals given where the range would want some",
       vcl::clBtnFace,
       {{"*Max", V(0.5)}, {"Decimals", V(I{2})}, {"Decimals", V(I{0})}}},
      {"automatic decimals off, no decimals, a range that wants some",
       vcl::clBtnFace,
       {{"*Max", V(0.5)}, {"AutoDecimals", V(false)}, {"Decimals", V(I{0})}}},
      {"automatic colours off with black ticks on a dark ruler",
       vcl::clBtnFace,
       {{"Color", V(I{vcl::clNavy})}, {"AutoColor", V(false)}, {"TicColor", V(I{vcl::clBlack})}}},
      {"automatic decimals turned back on",
       vcl::clBtnFace,
       {{"*Max", V(0.05)}, {"Decimals", V(I{4})}, {"AutoDecimals", V(true)}}},
      {"own tick and bevel colours",
       vcl::clBtnFace,
       {{"TicColor", V(I{vcl::clRed})}, {"BevelColor", V(I{vcl::clGreen})}}},
      {"black ticks on a dark form", vcl::clNavy, {{"TicColor", V(I{vcl::clBlack})}}},
      {"white ticks on a light form, automatic colours off",
       vcl::clWhite,
       {{"AutoColor", V(false)}, {"TicColor", V(I{vcl::clWhite})}}},
      {"automatic colours off on a dark form", vcl::clNavy, {{"AutoColor", V(false)}}},
      {"ruler colour unlike the form's", vcl::clBtnFace, {{"Color", V(I{vcl::clYellow})}}},
      {"dark ruler colour on a light form",
       vcl::clBtnFace,
       {{"Color", V(I{vcl::clMaroon})}, {"BevelColor", V(I{vcl::clMaroon})}}},
      {"parent colour off at the form's colour", vcl::clBtnFace, {{"ParentColor", V(false)}}},
      {"an unnamed colour", vcl::clBtnFace, {{"Color", V(I{vcl::RGB(1, 2, 3)})}}},
      {"ranges", vcl::clBtnFace, {{"*Min", V(-2.5)}, {"*Max", V(0.1 + 0.2)}, {"*Div", V(0.025)}}},
      {"tiny and huge ranges",
       vcl::clBtnFace,
       {{"*Min", V(1e300)}, {"*Max", V(1.5e300)}, {"AutoLabelFormat", V(true)}}},
      {"layout and flags",
       vcl::clSilver,
       {{"Left", V(I{-5})},
        {"Top", V(I{7})},
        {"Width", V(I{640})},
        {"Height", V(I{48})},
        {"Align", V(I{vcl::alTop})},
        {"ParentFont", V(false)},
        {"*Direction", V(false)},
        {"ShowBorder", V(false)},
        {"DivisionPlacement", V(I{2})},
        {"LengthUnits", V(I{vkrulers::luActualMM})},
        {"BevelInner", V(I{vcl::bvLowered})},
        {"BevelOuter", V(I{vcl::bvRaised})},
        {"BevelWidth", V(I{3})},
        {"InchDivisions", V(I{16})},
        {"LabelFormat", V(I{vkrulers::lfScientific})},
        {"Visible", V(false)}}},
      {"inches, scientific labels chosen automatically",
       vcl::clBtnFace,
       {{"LengthUnits", V(I{vkrulers::luActualInches})},
        {"*Max", V(1e9)},
        {"AutoLabelFormat", V(true)},
        {"InchDivisions", V(I{10})}}},
      {"font",
       vcl::clBtnFace,
       {{"Font.Name", V(std::string("O'Brien \xC3\xA9\t\n\xFF Sans"))},
        {"Font.Size", V(I{12})},
        {"Font.Color", V(I{vcl::clPurple})},
        {"AutoColor", V(false)}}},
      {"unnamed rulers", vcl::clBtnFace, {{"Name", V(std::string())}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vcl::TForm form;
    form.SetName("Form1");
    // The colour is set before the rulers are made, because a ruler takes its first tick colour
    // from the form it is made on: white on clNavy, for example.
    form.SetColor(c.FormColor);
    form.SetWidth(800);
    form.SetHeight(600);
    auto* h = new THRuler(&form);
    h->SetName("HRuler1");
    auto* v = new TVRuler(&form);
    v->SetName("VRuler1");
    // The casts give both list elements one type, which the loop over a braced list needs.
    for (vcl::TComponent* ruler :
         {static_cast<vcl::TComponent*>(h), static_cast<vcl::TComponent*>(v)}) {
      // The settings come after the rulers were named, so the case that sets an empty Name really
      // leaves both without one.
      for (const auto& [name, value] : c.Sets) Set(*ruler, name, value);
    }
    // Equal texts alone would not reveal a property that the writer leaves out both times.
    // ExpectSameForm therefore also compares the properties and the paint of the two forms.
    const auto loaded = ReadBack(form);
    ExpectSameForm(form, *loaded);
  }
}

TEST_F(FormRoundTrip, DefaultRulerIsStoredWithoutItsDefaults) {
  vcl::TForm form;
  form.SetName("Form1");
  form.SetWidth(320);
  form.SetHeight(240);
  (new THRuler(&form))->SetName("HRuler1");
  // The whole text is compared, so the order of the lines, the indent of two spaces a level and
  // the last line end are fixed too. Width, Height, TicColor, AutoColor and Decimals of the ruler
  // are absent here, and a reader gets them from the constructor.
  EXPECT_EQ(vcl::FormToText(form),
            "object Form1: TForm\n"
            "  Left = 0\n"
            "  Top = 0\n"
            "  Width = 320\n"
            "  Height = 240\n"
            "  Color = clBtnFace\n"
            "  object HRuler1: THRuler\n"
            "    Left = 0\n"
            "    Top = 0\n"
            "    XMin = 0\n"
            "    XMax = 100\n"
            "    XDiv = 0\n"
            "    Font.Name = 'arial'\n"
            "    Font.Size = 6\n"
            "    Font.Color = clBlack\n"
            "    BevelInner = bvNone\n"
            "    BevelOuter = bvRaised\n"
            "    BevelWidth = 1\n"
            "    BevelColor = clBtnFace\n"
            "    AutoDecimals = True\n"
            "    InchDivisions = 8\n"
            "    LabelFormat = lfFixed\n"
            "    AutoLabelFormat = False\n"
            "  end\n"
            "end\n");
}

// TicColor's declared default is black, but a ruler on a dark form is made
// with white ticks: black ticks there must be written, or they come back white.
TEST_F(FormRoundTrip, DefaultValueIsWrittenWhereTheConstructorGivesAnother) {
  vcl::TForm form;
  form.SetColor(vcl::clNavy);
  auto* ruler = new THRuler(&form);
  ruler->SetTicColor(vcl::clBlack);
  const std::string text = vcl::FormToText(form);
  // The four spaces and the line end make the search match a whole property line of the nested
  // object.
  EXPECT_NE(text.find("    TicColor = clBlack\n"), std::string::npos) << text;
  const auto loaded = vcl::FormFromText(text);
  // The cast to a reference throws if the component is of another class, so no null check is
  // needed.
  const auto& copy = dynamic_cast<const THRuler&>(*loaded->Components(0));
  EXPECT_EQ(copy.TicColor(), vcl::clBlack);
  // Assigning TicColor turns the automatic colour off, in the original and again on reading.
  // Otherwise the next paint could replace the black ticks with white ones.
  EXPECT_FALSE(copy.AutoColor());
}

// Whatever order the file lists them in, properties are assigned in the order
// of the class's table, with the setters' side effects: TicColor and Decimals
// turn their automatic flags off, the flags read after them turn them back on,
// and the paints that follow recompute the automatic values.
TEST_F(FormRoundTrip, PropertiesAreAssignedInTableOrder) {
  const auto form = vcl::FormFromText(
      "object F: TForm\n"
      "  object R: THRuler\n"
      "    AutoDecimals = True\n"
      "    AutoColor = True\n"
      "    TicColor = clRed\n"
      "    Decimals = 2\n"
      "  end\n"
      "end\n");
  const auto& ruler = dynamic_cast<const THRuler&>(*form->Components(0));
  EXPECT_TRUE(ruler.AutoColor());
  // The red does not last: AutoColor is assigned after TicColor and the paint computes black. In
  // the order of the file, TicColor would come last, leaving red ticks and AutoColor off.
  EXPECT_EQ(ruler.TicColor(), vcl::clBlack);
  EXPECT_TRUE(ruler.AutoDecimals());
  // In the same way the 2 gives way to the computed value, which is 0 for the default range of 0
  // to 100.
  EXPECT_EQ(ruler.Decimals(), 0);
}

// The decimals of a ruler stored with its automatic decimals off are its own,
// though AutoDecimals is read after a range that would give others.
TEST_F(FormRoundTrip, DecimalsLeftOutAreKeptWhenTheAutomaticRuleIsOff) {
  const auto form = vcl::FormFromText(
      "object F: TForm\n"
      "  object R: THRuler\n"
      "    XMin = 0\n"
      "    XMax = 0.05\n"
      "    AutoDecimals = False\n"
      "  end\n"
      "  object S: THRuler\n"
      "    XMin = 0\n"
      "    XMax = 0.05\n"
      "    AutoDecimals = True\n"
      "  end\n"
      "end\n");
  const auto& off = dynamic_cast<const THRuler&>(*form->Components(0));
  EXPECT_FALSE(off.AutoDecimals());
  // R and S have the same range. R keeps the constructor's 0 because its rule is off when the
  // paint comes.
  EXPECT_EQ(off.Decimals(), 0);
  const auto& on = dynamic_cast<const THRuler&>(*form->Components(1));
  EXPECT_TRUE(on.AutoDecimals());
  EXPECT_EQ(on.Decimals(), on.SetProperDecimals());
  // Without this check the comparison above could pass with 0 on both sides and would not show
  // that a range up to 0.05 asks for decimals.
  EXPECT_GT(on.Decimals(), 0);
}

TEST_F(FormRoundTrip, ValuesOfEveryKindReadBackExactly) {
  // These are compared through Dump, which writes reals as hexadecimal text. As doubles, NaN would
  // differ from itself and -0.0 would equal 0.0; as text, NaN matches and the sign of zero counts.
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          1.0 / 3.0,
                          -1e-7,
                          1e21,
                          5e-324,
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  // The string with a zero byte is given its length, 3 + 1 + 4 = 8, since a plain literal would
  // end at that byte. The last caption is exactly as long as the limit allows.
  const std::string captions[] = {"",
                                  "'",
                                  "''x''",
                                  "tab\there",
                                  std::string("nul\0byte", 8),
                                  "\x7F\x80\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80",
                                  std::string(vcl::kMaxFormStringLength, '#')};
  const vcl::TColor tints[] = {vcl::clBlack, vcl::clBtnFace, vcl::SystemColor(99),
                               vcl::RGB(0x12, 0x34, 0x56), static_cast<vcl::TColor>(0x80000001)};
  vcl::TForm form;
  std::size_t i = 0;
  // Runs until the longest list is used up and starts the shorter ones again: 11 reals, 7 captions
  // and 5 tints make 11 probes. Probe 7 gets reals[7], captions[0] and tints[2].
  for (; i < std::size(reals) || i < std::size(captions) || i < std::size(tints); ++i) {
    auto* probe = new TProbe(&form);
    // The reader makes the form the parent of what it loads, so the original probe is given the
    // same parent.
    probe->SetParent(&form);
    probe->SetRatio(reals[i % std::size(reals)]);
    probe->SetCaption(captions[i % std::size(captions)]);
    probe->SetTint(tints[i % std::size(tints)]);
    // Gives each probe a different count, from -500 for the first to 10 * 77 - 500 = 270 for the
    // last, inside the property's range of -1000 to 1000.
    probe->SetCount(static_cast<std::int32_t>(i) * 77 - 500);
  }
  const auto loaded = ReadBack(form);
  // Stops here if the counts differ, so that the loop does not ask the loaded form for a component
  // it lacks.
  ASSERT_EQ(loaded->ComponentCount(), form.ComponentCount());
  for (int k = 0; k < form.ComponentCount(); ++k) {
    EXPECT_EQ(Dump(*loaded->Components(k)), Dump(*form.Components(k))) << k;
  }
}

TEST_F(FormRoundTrip, ValueSpellingsReadAsDocumented) {
  // Puts the given lines into a form with a single TProbe and returns its dump. Each line must
  // bring its own line end, as the closing "end" follows directly.
  const auto probe = [](const std::string& lines) {
    const auto form =
        vcl::FormFromText("object F: TForm\n  object P: TProbe\n" + lines + "  end\nend\n");
    return Dump(*form->Components(0));
  };
  // Compares whole lines, so "Count=12" is not found in "Count=120".
  const auto has = [](const std::vector<std::string>& dump, const std::string& line) {
    return std::find(dump.begin(), dump.end(), line) != dump.end();
  };
  // 0x1.2c is 1.171875, and times 2 to the 7th that is 150.
  EXPECT_TRUE(has(probe("Ratio = +1.5E+2\n"), "Ratio=0x1.2cp+7"));
  EXPECT_TRUE(has(probe("Ratio = .5\n"), "Ratio=0x1p-1"));
  EXPECT_TRUE(has(probe("Ratio = +inf\n"), "Ratio=inf"));
  // Leading zeros do not make a number octal, which would give 10.
  EXPECT_TRUE(has(probe("Count = +0012\n"), "Count=12"));
  EXPECT_TRUE(has(probe("Tint = $FF\n"), "Tint=255"));
  EXPECT_TRUE(has(probe("Tint = $ff000005\n"), "Tint=" + std::to_string(vcl::clWindow)));
  // The pieces join without a separator: #65 is A, then b, #39 is a quote, '''' is one more quote
  // and #10 a line feed. The dump puts quotes around the caption but does not double those inside
  // it.
  EXPECT_TRUE(has(probe("Caption = #65'b'#39''''#10\n"), "Caption='Ab''\n'"));
  // Comments, blanks, tabs, a byte-order mark and CRLF line ends.
  const auto form = vcl::FormFromText(
      "\xEF\xBB\xBF// a form\r\nobject F : TForm // the form\r\n\t Left=3//x\r\n\r\nend\r\n");
  EXPECT_EQ(form->Name(), "F");
  EXPECT_EQ(form->Left(), 3);
}

TEST_F(FormRoundTrip, LoadedControlsGetTheFormAsOwnerAndParent) {
  // The probe matters here: its constructor sets no parent, so the parent found below must come
  // from the reader.
  const auto form = vcl::FormFromText(
      "object F: TForm\n  object R: THRuler\n  end\n  object P: TProbe\n  end\nend\n");
  ASSERT_EQ(form->ComponentCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto* control = dynamic_cast<vcl::TControl*>(form->Components(i));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Owner(), form.get());
    EXPECT_EQ(control->Parent(), form.get());
  }
  EXPECT_EQ(form->Components(0)->Name(), "R");
}

// Gives each test an empty directory of its own, named after the test, so that tests running at
// the same time do not touch each other's files.
class FormFiles : public FormRoundTrip {
 protected:
  void SetUp() override {
    // This override replaces the base fixture's SetUp, so the classes are registered only if it is
    // called here.
    FormRoundTrip::SetUp();
    dir_ = fs::temp_directory_path() /
           ("vkrulers-forms-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left, since TearDown did not run then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    // Binary mode keeps line ends as they are, so that files compare byte for byte. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(FormFiles, SavedFormLoadsBack) {
  vcl::TForm form;
  auto* ruler = new TVRuler(&form);
  ruler->SetName("VRuler1");
  ruler->SetYMax(12.5);
  const fs::path path = dir_ / "rulers.vkform";
  vcl::SaveForm(form, path);
  EXPECT_EQ(Read(path), vcl::FormToText(form));
  const auto loaded = vcl::LoadForm(path);
  ExpectSameForm(form, *loaded);
}

TEST_F(FormFiles, FailedSaveLeavesTheFileAsItWas) {
  const fs::path path = dir_ / "kept.vkform";
  { std::ofstream(path) << "old contents"; }
  vcl::TForm form;
  (new THRuler(&form))->SetName("not a name");
  // A name with blanks cannot be written as an object name, so the save fails on the form's
  // content, not on the file system.
  EXPECT_THROW(vcl::SaveForm(form, path), vcl::EWriteError);
  EXPECT_EQ(Read(path), "old contents");
  // The kept file is the only entry, so the failed save leaves no partial or temporary file beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // The directory "missing" does not exist, and saving fails instead of making it.
  EXPECT_THROW(vcl::SaveForm(vcl::TForm(), dir_ / "missing" / "x.vkform"), vcl::Exception);
}

// Rulers that count their passes: the setters' own, and those an update
// scope put off.
template <class R>
class TCounted : public R {
 public:
  using R::R;
  // Each instantiation has its own counter, so the horizontal and vertical counts must both be
  // reset and then added up.
  static inline int Passes = 0;
  void Paint() override {
    ++Passes;
    R::Paint();
  }

 protected:
  // Counted apart from Paint, so that a pass is seen whichever way it comes. A base version that
  // called the virtual Paint would count twice.
  void DeferredPaint() override {
    ++Passes;
    R::DeferredPaint();
  }
};

// Replaces every occurrence. The search goes on one character after each match, inside the new
// text, so `to` must not contain `from` past its own first character, or the loop would not end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), to);
  return text;
}

// Reading a form paints each ruler once, with every property set, and leaves
// the state that a pass after every setter leaves.
TEST_F(FormFiles, ReadingAFormPaintsEachRulerOnce) {
  vcl::RegisterClass(vcl::ClassOf<TCounted<THRuler>>("TCountedHRuler"));
  vcl::RegisterClass(vcl::ClassOf<TCounted<TVRuler>>("TCountedVRuler"));
  const std::string sample = Read(fs::path(VKRULERS_SOURCE_DIR) / "examples" / "rulers.vkform");
  // The colon and blank in the patterns limit the change to class names and leave object names
  // alone.
  const std::string counted =
      Replaced(Replaced(sample, ": THRuler", ": TCountedHRuler"), ": TVRuler", ": TCountedVRuler");
  TCounted<THRuler>::Passes = TCounted<TVRuler>::Passes = 0;
  const auto form = vcl::FormFromText(counted, "counted.vkform");
  // One pass for each component, which also requires that the sample holds nothing but rulers.
  EXPECT_EQ(TCounted<THRuler>::Passes + TCounted<TVRuler>::Passes, form->ComponentCount());
  // TCounted does not override ClassName, so the counted rulers are written under their ordinary
  // class names and the text can equal the unchanged sample.
  EXPECT_EQ(vcl::FormToText(*form), sample);
  // The registry outlives the test, so the extra classes are taken out again. The checks above do
  // not end the test when they fail, so these lines are still reached.
  vcl::UnRegisterClass("TCountedHRuler");
  vcl::UnRegisterClass("TCountedVRuler");
}

TEST_F(FormFiles, SampleFormIsCanonical) {
  const fs::path sample = fs::path(VKRULERS_SOURCE_DIR) / "examples" / "rulers.vkform";
  const auto form = vcl::LoadForm(sample);
  EXPECT_GE(form->ComponentCount(), 2);
  // The sample must stay exactly as the writer would produce it: a comment, another property order
  // or another spelling of a value added by hand makes this fail.
  EXPECT_EQ(vcl::FormToText(*form), Read(sample));
}

}  // namespace
}  // namespace formtest
