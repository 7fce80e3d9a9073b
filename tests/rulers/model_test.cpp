// Construction, the published properties and the setters' rules.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "RulerTestSupport.h"
#include "vcl/Properties.h"
#include "vcl/PropertyText.h"

namespace rulertest {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

using ModelTest = RulerTest;

// The values every new ruler shares, whatever its axis.
template <class R>
void ExpectCommonNewValues(R& r, TColor color, TColor contrast) {
  // Color and contrast are parameters because a new ruler derives them from its owner. The
  // contrast colour goes to both the font and the ticks, and the bevel takes the ruler's own
  // colour.
  EXPECT_EQ(r.Color(), color);
  EXPECT_EQ(r.Decimals(), 0);
  EXPECT_TRUE(r.ShowBorder());
  EXPECT_EQ(r.LengthUnits(), vkrulers::luCustom);
  EXPECT_EQ(r.Font().Name(), "arial");
  EXPECT_EQ(r.Font().Size(), 6);
  EXPECT_EQ(r.Font().Color(), contrast);
  EXPECT_TRUE(r.ParentColor());
  EXPECT_EQ(r.TicColor(), contrast);
  EXPECT_TRUE(r.AutoColor());
  EXPECT_EQ(r.BevelInner(), vcl::bvNone);
  EXPECT_EQ(r.BevelOuter(), vcl::bvRaised);
  EXPECT_EQ(r.BevelWidth(), 1);
  EXPECT_EQ(r.BevelColor(), color);
  EXPECT_TRUE(r.AutoDecimals());
  EXPECT_EQ(r.InchDivisions(), 8);
  EXPECT_EQ(r.LabelFormat(), vkrulers::lfFixed);
  EXPECT_FALSE(r.AutoLabelFormat());
  EXPECT_EQ(r.DrawCanvas(), &r.Canvas());
  EXPECT_EQ(r.PrintOffsetX(), 0);
  EXPECT_EQ(r.PrintOffsetY(), 0);
}

TEST_F(ModelTest, NewRulersTakeTheirDefaultsAndPaintOnceWhileTheMaximumIsSet) {
  // Plain new instead of Make: the setter tests count paints from zero right after Make, so the
  // paint of construction would not show in Paints there.
  auto* h = new THRuler(&Form);
  EXPECT_EQ(Paints, 1);
  // The paint of construction comes before the size and the scale are in place:
  // a zero-sized background, no tick, no bevel.
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 0, 0)}));
  EXPECT_EQ(h->Parent(), &Form);
  ExpectCommonNewValues(*h, vcl::clBtnFace, vcl::clBlack);
  // Width and height are mirrored between the classes: 200 by 33 here, 33 by 200 for the vertical
  // ruler.
  EXPECT_EQ(h->Width(), 200);
  EXPECT_EQ(h->Height(), 33);
  EXPECT_EQ(h->XMin(), 0);
  EXPECT_EQ(h->XMax(), 100);
  EXPECT_EQ(h->XDiv(), 0);
  EXPECT_TRUE(h->LeftToRight());
  EXPECT_EQ(h->DivisionPlacement(), vkrulers::dpTop);

  Log.Clear();
  auto* v = new TVRuler(&Form);
  EXPECT_EQ(Paints, 2);
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 0, 0)}));
  ExpectCommonNewValues(*v, vcl::clBtnFace, vcl::clBlack);
  EXPECT_EQ(v->Width(), 33);
  EXPECT_EQ(v->Height(), 200);
  EXPECT_EQ(v->YMin(), 0);
  EXPECT_EQ(v->YMax(), 100);
  EXPECT_EQ(v->YDiv(), 0);
  EXPECT_TRUE(v->BottomToTop());
  EXPECT_EQ(v->DivisionPlacement(), vkrulers::dpLeft);
}

TEST_F(ModelTest, ADarkOwnerGivesWhiteTicksAndLabels) {
  // Half of the largest possible sum, 3 * 255 = 765, is 382.5. At 382 this colour is as close to
  // the middle as a dark one can be and still gets white.
  Form.SetColor(vcl::RGB(127, 127, 128));  // channels summing to 382
  auto& h = *new THRuler(&Form);
  auto& v = *new TVRuler(&Form);
  ExpectCommonNewValues(h, vcl::RGB(127, 127, 128), vcl::clWhite);
  ExpectCommonNewValues(v, vcl::RGB(127, 127, 128), vcl::clWhite);
}

TEST_F(ModelTest, AnOwnerThatIsNoWindowLeavesTheRulerUnparentedInTheBaseColour) {
  // A component that can own a ruler but is no window, so like a null owner it offers neither a
  // parent nor a colour to take over.
  vkrulers::TMyControl control(nullptr);
  for (vcl::TComponent* owner :
       {static_cast<vcl::TComponent*>(nullptr), static_cast<vcl::TComponent*>(&control)}) {
    THRuler h(owner);
    TVRuler v(owner);
    EXPECT_EQ(h.Parent(), nullptr);
    EXPECT_EQ(v.Parent(), nullptr);
    // clWindow is white: the contrast is black.
    ExpectCommonNewValues(h, vcl::clWindow, vcl::clBlack);
    ExpectCommonNewValues(v, vcl::clWindow, vcl::clBlack);
    // Without a parent both calls must return quietly and run no pass, which the zero count after
    // the loop confirms.
    h.Paint();
    v.Print(0, 0, false, false);
  }
  EXPECT_EQ(Paints, 0);
}

TEST_F(ModelTest, BothTablesListTheTwentySixPropertiesInStreamingOrder) {
  const auto names = [](std::span<const vcl::TPropInfo> table) {
    std::vector<std::string> out;
    for (const auto& p : table) out.emplace_back(p.Name);
    return out;
  };
  // The fifteen names both classes share; with the eleven of each axis they make twenty-six. The
  // order matters when a form is loaded: SetDecimals switches AutoDecimals off, so AutoDecimals
  // has to come later to have the last word.
  const std::vector<std::string> tail{
      "Width",      "Visible",      "Font",          "ParentFont",  "ParentColor",
      "TicColor",   "AutoColor",    "BevelInner",    "BevelOuter",  "BevelWidth",
      "BevelColor", "AutoDecimals", "InchDivisions", "LabelFormat", "AutoLabelFormat"};
  std::vector<std::string> h{
      "Align",       "Color",      "Decimals",          "Height",     "XMin", "XMax", "XDiv",
      "LeftToRight", "ShowBorder", "DivisionPlacement", "LengthUnits"};
  std::vector<std::string> v{
      "Align",       "Color",      "Decimals",          "Height",     "YMin", "YMax", "YDiv",
      "BottomToTop", "ShowBorder", "DivisionPlacement", "LengthUnits"};
  h.insert(h.end(), tail.begin(), tail.end());
  v.insert(v.end(), tail.begin(), tail.end());
  EXPECT_EQ(names(THRuler::Properties()), h);
  EXPECT_EQ(names(TVRuler::Properties()), v);
  // Compares addresses, not contents: the virtual call must hand out the very table of the class,
  // not a copy of it.
  EXPECT_EQ(THRuler::Properties().data(), Make<THRuler>().PublishedProperties().data());
}

TEST_F(ModelTest, DeclaredDefaultsDecideWhatAFormStores) {
  auto& h = Make<THRuler>();
  auto& v = Make<TVRuler>();
  // The name has to be in the ruler's table, as the result of FindProperty is dereferenced without
  // a check.
  const auto stored = [](const vcl::TPersistent& r, std::string_view name) {
    return vcl::IsStoredProp(r, *vcl::FindProperty(r.PublishedProperties(), name));
  };
  struct Case {
    const char* Name;
    bool Stored;
  };
  // A new ruler on a clBtnFace form: sizes, flags and placement at their
  // defaults; the range and the properties without a default always stored.
  for (const Case& c : {Case{"Align", false},
                        {"Color", false},
                        {"Decimals", false},
                        {"Height", false},
                        {"Width", false},
                        {"ShowBorder", false},
                        {"DivisionPlacement", false},
                        {"LengthUnits", false},
                        {"Visible", false},
                        {"Font", true},
                        {"ParentFont", false},
                        {"ParentColor", false},
                        {"TicColor", false},
                        {"AutoColor", false},
                        {"BevelInner", true},
                        {"BevelOuter", true},
                        {"BevelWidth", true},
                        {"BevelColor", true},
                        {"AutoDecimals", true},
                        {"InchDivisions", true},
                        {"LabelFormat", true},
                        {"AutoLabelFormat", true}}) {
    EXPECT_EQ(stored(h, c.Name), c.Stored) << c.Name;
    EXPECT_EQ(stored(v, c.Name), c.Stored) << c.Name;
  }
  // These are stored even at their initial 0, 100 and 0, because they declare no default to
  // compare with.
  for (const char* name : {"XMin", "XMax", "XDiv"}) EXPECT_TRUE(stored(h, name)) << name;
  EXPECT_FALSE(stored(h, "LeftToRight"));
  EXPECT_FALSE(stored(v, "BottomToTop"));
  // Each height is the default of the other class, 200 for the vertical and 33 for the horizontal
  // ruler. Being stored now shows that the defaults are kept per class.
  h.SetHeight(200);
  v.SetHeight(33);
  EXPECT_TRUE(stored(h, "Height"));
  EXPECT_TRUE(stored(v, "Height"));
  h.SetColor(vcl::clRed);
  EXPECT_TRUE(stored(h, "Color"));
  // Decimals is an unsigned byte.
  const auto* decimals = vcl::FindProperty(THRuler::Properties(), "Decimals");
  EXPECT_EQ(decimals->MinValue, 0);
  EXPECT_EQ(decimals->MaxValue, 255);
  // One above the maximum must be rejected; cut down to a byte it would silently become 0.
  EXPECT_THROW(vcl::SetPropValue(h, *decimals, std::int64_t{256}), vcl::EConvertError);
}

TEST_F(ModelTest, EnumerationTablesNameEveryMember) {
  EXPECT_EQ(vkrulers::THRDivisionPlacementInfo.NameOf(vkrulers::dpHMiddle), "dpHMiddle");
  EXPECT_EQ(vkrulers::TVRDivisionPlacementInfo.ValueOf("dpVMiddle"), vkrulers::dpVMiddle);
  EXPECT_EQ(vkrulers::TLabelFormatInfo.NameOf(vkrulers::lfScientific), "lfScientific");
  EXPECT_EQ(vkrulers::TLengthUnitsInfo.ValueOf("luActualMM"), vkrulers::luActualMM);
  EXPECT_EQ(vkrulers::TBevelCutInfo.NameOf(vcl::bvSpace), "bvSpace");
  // The value 3 belongs to no member, so the lookup returns an empty optional instead of a
  // neighbour's name.
  EXPECT_FALSE(vkrulers::TLengthUnitsInfo.NameOf(3).has_value());
}

// One assignment through a setter: how often it paints on a visible and on an
// invisible ruler, and what holds afterwards.
struct SetterCase {
  const char* Name;
  // Two separate actions, since the range, direction and placement setters differ in name or
  // argument between the classes.
  std::function<void(THRuler&)> H;
  std::function<void(TVRuler&)> V;
  int VisiblePaints;
  int InvisiblePaints;
  // Runs on the visible and on the hidden ruler alike, so a condition must hold in both states or
  // ask Visible() itself. Cases without a check accept any outcome.
  std::function<bool(const THRuler&)> HCheck = [](const THRuler&) { return true; };
  std::function<bool(const TVRuler&)> VCheck = [](const TVRuler&) { return true; };
};

// The same action on either ruler.
template <class F>
SetterCase Both(const char* name, F f, int visible, int invisible) {
  // The callable is stored once for THRuler& and once for TVRuler&, so it has to accept both, as
  // the lambdas taking auto& do.
  return SetterCase{name, f, f, visible, invisible};
}

template <class F, class G>
SetterCase BothChecked(const char* name, F f, int visible, int invisible, G check) {
  // The check is doubled in the same way and replaces the defaults that accept any outcome.
  return SetterCase{name, f, f, visible, invisible, check, check};
}

// The two numbers of a case are the paints on a visible and on a hidden ruler. Range, direction,
// placement, border, units, decimals and colour setters skip a hidden ruler (1, 0), while the
// bevel, automatic decimals, inch divisions and label format setters paint regardless (1, 1). A
// value equal to the current one does nothing, which is also why -0 never replaces 0.
const std::vector<SetterCase>& SetterCases() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // SetRange(-10, -50) shows that a pass can rewrite values: on a visible horizontal ruler the
  // maximum becomes -9, one above the minimum, whereas a hidden one has had no pass and keeps -50.
  // The vertical ruler keeps -50 in both states.
  static const std::vector<SetterCase> cases{
      {"range min", [](THRuler& r) { r.SetXMin(5); }, [](TVRuler& r) { r.SetYMin(5); }, 1, 0},
      {"range max", [](THRuler& r) { r.SetXMax(50); }, [](TVRuler& r) { r.SetYMax(50); }, 1, 0},
      // Both ends in one pass; a reversed pair set at once is guarded as a pair.
      {"range in one call", [](THRuler& r) { r.SetRange(-50, -10); },
       [](TVRuler& r) { r.SetRange(-50, -10); }, 1, 0,
       [](const THRuler& r) { return r.XMin() == -50 && r.XMax() == -10; },
       [](const TVRuler& r) { return r.YMin() == -50 && r.YMax() == -10; }},
      {"range in one call, min above max", [](THRuler& r) { r.SetRange(-10, -50); },
       [](TVRuler& r) { r.SetRange(-10, -50); }, 1, 0,
       [](const THRuler& r) { return r.XMin() == -10 && r.XMax() == (r.Visible() ? -9 : -50); },
       [](const TVRuler& r) { return r.YMin() == -10 && r.YMax() == -50; }},
      {"range in one call to its own values", [](THRuler& r) { r.SetRange(0, 100); },
       [](TVRuler& r) { r.SetRange(0, 100); }, 0, 0},
      {"range step", [](THRuler& r) { r.SetXDiv(2.5); }, [](TVRuler& r) { r.SetYDiv(2.5); }, 1, 0},
      {"min to its own value", [](THRuler& r) { r.SetXMin(0); }, [](TVRuler& r) { r.SetYMin(0); },
       0, 0},
      {"min 0 to -0", [](THRuler& r) { r.SetXMin(-0.0); }, [](TVRuler& r) { r.SetYMin(-0.0); }, 0,
       0, [](const THRuler& r) { return !std::signbit(r.XMin()); },
       [](const TVRuler& r) { return !std::signbit(r.YMin()); }},
      {"NaN is never stored", [nan](THRuler& r) { r.SetXMax(nan); },
       [nan](TVRuler& r) { r.SetYDiv(nan); }, 0, 0,
       [](const THRuler& r) { return r.XMax() == 100; },
       [](const TVRuler& r) { return r.YDiv() == 0; }},
      {"direction", [](THRuler& r) { r.SetLefttoRight(false); },
       [](TVRuler& r) { r.SetBottomToTop(false); }, 1, 0},
      {"placement", [](THRuler& r) { r.SetDivisionPlacement(vkrulers::dpBottom); },
       [](TVRuler& r) { r.SetDivisionPlacement(vkrulers::dpRight); }, 1, 0},
      Both(
          "border", [](auto& r) { r.SetBorderBoolean(false); }, 1, 0),
      Both(
          "units", [](auto& r) { r.SetLengthUnits(vkrulers::luActualMM); }, 1, 0),
      BothChecked(
          "decimals turn AutoDecimals off", [](auto& r) { r.SetDecimals(2); }, 1, 0,
          [](const auto& r) { return !r.AutoDecimals() && r.Decimals() == 2; }),
      BothChecked(
          "decimals to their own value", [](auto& r) { r.SetDecimals(0); }, 0, 0,
          [](const auto& r) { return r.AutoDecimals(); }),
      // Visible: once from SetAutoColor(false), once for the new colour.
      BothChecked(
          "tick colour turns AutoColor off", [](auto& r) { r.SetTicColor(vcl::clRed); }, 2, 0,
          [](const auto& r) { return !r.AutoColor() && r.TicColor() == vcl::clRed; }),
      BothChecked(
          "tick colour to its own value", [](auto& r) { r.SetTicColor(vcl::clBlack); }, 0, 0,
          [](const auto& r) { return r.AutoColor(); }),
      Both(
          "auto colour", [](auto& r) { r.SetAutoColor(false); }, 1, 0),
      Both(
          "bevel outer", [](auto& r) { r.SetBevelOuter(vcl::bvLowered); }, 1, 1),
      Both(
          "bevel inner", [](auto& r) { r.SetBevelInner(vcl::bvRaised); }, 1, 1),
      Both(
          "bevel width", [](auto& r) { r.SetBevelWidth(3); }, 1, 1),
      Both(
          "bevel width to its own value", [](auto& r) { r.SetBevelWidth(1); }, 0, 0),
      // AutoColor goes off without SetAutoColor's paint.
      BothChecked(
          "bevel colour", [](auto& r) { r.SetBevelColor(vcl::clRed); }, 1, 1,
          [](const auto& r) { return !r.AutoColor() && r.BevelColor() == vcl::clRed; }),
      Both(
          "auto decimals", [](auto& r) { r.SetAutoDecimals(false); }, 1, 1),
      Both(
          "inch divisions", [](auto& r) { r.SetInchDivisions(10); }, 1, 1),
      BothChecked(
          "label format leaves AutoLabelFormat",
          [](auto& r) { r.SetLabelFormat(vkrulers::lfScientific); }, 1, 1,
          [](const auto& r) {
            // AutoLabelFormat is off on a new ruler and must stay off; unlike SetDecimals with
            // AutoDecimals, this setter does not touch the automatic flag.
            return !r.AutoLabelFormat() && r.LabelFormat() == vkrulers::lfScientific;
          }),
      Both(
          "auto label format", [](auto& r) { r.SetAutoLabelFormat(true); }, 1, 1),
  };
  return cases;
}

TEST_F(ModelTest, SettersPaintByTheirRulesOnVisibleAndInvisibleRulers) {
  for (const SetterCase& c : SetterCases()) {
    for (bool visible : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (visible ? " (visible)" : " (invisible)"));
      // New rulers for each case and state, so no setting carries over, and Make starts the paint
      // count afresh.
      auto& h = Make<THRuler>();
      auto& v = Make<TVRuler>();
      // Set before the action under test and adding nothing to the count: cases that expect 0
      // paints are checked right after it.
      h.SetVisible(visible);
      v.SetVisible(visible);
      c.H(h);
      EXPECT_EQ(Paints, visible ? c.VisiblePaints : c.InvisiblePaints);
      // The vertical ruler is counted on its own, without the paints of the horizontal one.
      Paints = 0;
      c.V(v);
      EXPECT_EQ(Paints, visible ? c.VisiblePaints : c.InvisiblePaints);
      // Checked only after the setters have painted, because a pass may itself change values, as
      // with a reversed range.
      EXPECT_TRUE(c.HCheck(h));
      EXPECT_TRUE(c.VCheck(v));
    }
  }
}

TEST_F(ModelTest, ANewTickColourPaintsFirstWithTheOldColourThenWithTheNew) {
  auto& h = Make<THRuler>();
  h.SetTicColor(vcl::clRed);
  const auto lines = Only<TLineRecord>(Log.Records);
  // Two passes of eleven lines. The first comes from switching AutoColor off while the ticks are
  // still black, the second after red has been stored.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines.front().Pen, vcl::clBlack);
  EXPECT_EQ(lines.back().Pen, vcl::clRed);
}

TEST_F(ModelTest, AFormatSetWhileAutomaticLastsUntilTheNextLabel) {
  auto& h = Make<THRuler>();
  h.SetAutoLabelFormat(true);
  h.SetLabelFormat(vkrulers::lfScientific);
  // The setter stores lfScientific and paints; that pass chooses the format again for its labels
  // and settles on lfFixed for 0 to 100. The last label therefore reads 80 in plain notation.
  EXPECT_EQ(h.LabelFormat(), vkrulers::lfFixed);
  EXPECT_EQ(Only<TTextRecord>(Log.Records).back().Text, "80");
}

TEST_F(ModelTest, LoadingInTableOrderRestoresAutoDecimalsAfterDecimals) {
  // The casts give both pointers one type, which the braced list needs; from here on the ruler is
  // reached only through its property table.
  for (vcl::TPersistent* ruler : {static_cast<vcl::TPersistent*>(&Make<THRuler>()),
                                  static_cast<vcl::TPersistent*>(&Make<TVRuler>())}) {
    const auto table = ruler->PublishedProperties();
    // Follows the table as loading a form does. Setting Decimals to 2 switches AutoDecimals off,
    // and the later entry switches it on again; in the reverse order the flag would end up false.
    for (const auto& p : table) {
      if (p.Name == "Decimals") vcl::SetPropValue(*ruler, p, std::int64_t{2});
      if (p.Name == "AutoDecimals") vcl::SetPropValue(*ruler, p, true);
    }
    const auto& autoDecimals = *vcl::FindProperty(table, "AutoDecimals");
    const auto& decimals = *vcl::FindProperty(table, "Decimals");
    EXPECT_EQ(std::get<bool>(vcl::GetPropValue(*ruler, autoDecimals)), true);
    // The paint of SetAutoDecimals worked the decimals out again for 0 to 100.
    EXPECT_EQ(std::get<std::int64_t>(vcl::GetPropValue(*ruler, decimals)), 0);
  }
}

}  // namespace
}  // namespace rulertest

namespace rulertest {
namespace {

// Every published value of a ruler, in table order.
template <class R>
std::vector<vcl::TPropValue> Values(const R& ruler) {
  std::vector<vcl::TPropValue> values;
  // Object properties such as Font are left out, as they are not plain values to compare. The
  // font's colour is added by hand below, because the ruler sets it automatically along with the
  // tick colour.
  for (const vcl::TPropInfo& prop : R::Properties())
    if (prop.Kind != vcl::TPropKind::Object) values.push_back(vcl::GetPropValue(ruler, prop));
  values.push_back(vcl::TPropValue(std::int64_t{ruler.Font().Color()}));
  return values;
}

template <class R>
void Apply(R& ruler, const std::vector<std::pair<std::string, std::string>>& settings) {
  for (const auto& [name, text] : settings) {
    const vcl::TPropTarget target = vcl::ResolveProperty(ruler, name);
    // A failed ASSERT leaves only this function, not the calling test, so the settings after an
    // unknown name would simply not be applied.
    ASSERT_TRUE(target.Prop) << name;
    vcl::SetPropValue(*target.Object, *target.Prop,
                      vcl::PropValueFromText(*target.Prop, text, name));
  }
}

// Setters inside an update scope paint once, at the scope's end, and leave
// every value (the automatic ones included) as painting after each setter
// does: later setters compare with what the earlier passes settled.
TEST_F(ModelTest, AnUpdateScopePaintsOnceAndSettlesAsEverySetterWould) {
  // The navy sequence shows what is at stake. Color makes the automatic tick colour white, so the
  // later TicColor of white changes nothing and AutoColor stays on. If the scope put off that step
  // along with the painting, the ticks would still be black, white would count as a new colour and
  // AutoColor would go off.
  const std::vector<std::vector<std::pair<std::string, std::string>>> sequences = {
      {{"XMin", "500"}},
      {{"XMin", "500"}, {"XMax", "100"}, {"XDiv", "0.5"}},
      // The automatic tick colour is white on navy: the same value set keeps AutoColor on.
      {{"Color", "clNavy"}, {"XMax", "50"}, {"TicColor", "clWhite"}},
      {{"XMin", "0"}, {"XMax", "0.001"}, {"Decimals", "4"}, {"AutoDecimals", "true"}},
      {{"Visible", "false"}, {"XMax", "7"}, {"BevelWidth", "3"}, {"Visible", "true"}},
      {{"LengthUnits", "luActualMM"}, {"AutoLabelFormat", "true"}, {"XMax", "1e-7"}},
  };
  for (const auto& settings : sequences) {
    SCOPED_TRACE(settings.front().first + "... " + std::to_string(settings.size()) + " settings");
    // The reference ruler: it has no scope, so its passes run setter by setter.
    auto& each = Make<THRuler>();
    Apply(each, settings);
    // Made only after the reference has had its settings, because Make restarts the paint count
    // that is checked below.
    auto& batched = Make<THRuler>();
    {
      vcl::TUpdateScope scope(Form);
      Apply(batched, settings);
      // Checked while the scope is still open: nothing has been drawn, yet the values already
      // match those of the reference ruler.
      EXPECT_EQ(Paints, 0);
      EXPECT_EQ(Values(batched), Values(each)) << "the automatic values are settled at once";
    }
    // Leaving the block closed the scope and ran the one pass put off. The reference ruler is on
    // the same form but had nothing pending, so it adds no paint.
    EXPECT_EQ(Paints, 1);
    EXPECT_EQ(Values(batched), Values(each));
    // Deleted through the references so that the next sequence does not find these rulers on the
    // form.
    delete &each;
    delete &batched;
  }
}

// Scopes nest, on the ruler and on its windows; a scope with nothing put off
// paints nothing, and a pass run meanwhile leaves nothing to paint.
TEST_F(ModelTest, UpdateScopesNestAndPaintOnlyWhatWasPutOff) {
  auto& ruler = Make<TVRuler>();
  // A scope on the form also holds back the rulers on it. The ruler's own scope is opened inside,
  // so closing that one alone must not paint.
  Form.BeginUpdate();
  ruler.BeginUpdate();
  ruler.SetYMax(20);
  ruler.EndUpdate();
  EXPECT_EQ(Paints, 0) << "the form's scope is still open";
  // The pass is still owed: the inner EndUpdate passed over it without dropping it.
  EXPECT_TRUE(ruler.PaintDeferred());
  Form.EndUpdate();
  EXPECT_EQ(Paints, 1);
  EXPECT_FALSE(ruler.PaintDeferred());

  Form.BeginUpdate();
  Form.EndUpdate();
  EXPECT_EQ(Paints, 1);
  Form.BeginUpdate();
  ruler.SetYMin(5);
  // An explicit Paint runs at once even inside a scope and settles the pending pass, so EndUpdate
  // adds nothing and the total goes from 1 to 2.
  ruler.Paint();
  Form.EndUpdate();
  EXPECT_EQ(Paints, 2);
  // No scope is open any more; an EndUpdate without its BeginUpdate is an error and is not
  // ignored.
  EXPECT_THROW(Form.EndUpdate(), vcl::Exception);
}

// A pass that fails at the scope's end reaches whoever ends it; the other
// rulers have had their passes.
TEST_F(ModelTest, TheFirstErrorOfTheDeferredPassesLeavesEndUpdate) {
  auto& failing = Make<TVRuler>();
  auto& other = Make<THRuler>();
  {
    vcl::TUpdateScope scope(Form);
    // Neither setter throws here although the ruler is visible, because its pass waits for the end
    // of the scope.
    failing.SetYMin(0.5);
    failing.SetYDiv(1e300);  // the first tick, 1e300, cannot be mapped
    other.SetXMax(3);
    // Closed by hand so that the error can reach the caller; a destructor is noexcept by default,
    // and an exception leaving it would end the program. The destructor that follows must find the
    // scope already closed.
    EXPECT_THROW(scope.Close(), vcl::EInvalidOp);
  }
  // Counts the failing pass as well as that of the other ruler, which ran in spite of the error.
  EXPECT_EQ(Paints, 2);
  // The error must not leave the form stuck in its update, or later changes would never be
  // painted.
  EXPECT_FALSE(Form.Updating());
}

}  // namespace
}  // namespace rulertest
