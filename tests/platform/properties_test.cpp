/*
 * Tests the property tables through which values are read, set and streamed by name.
 * ResolveProperty turns a path such as Font.Size into an object and a property entry, SetPropValue
 * checks the value and calls the setter, and IsStoredProp tells whether the value has to be
 * written. Controls that publish a partial table still give Left and Top by name through
 * PlacementProperties. Enumeration names and the message handler are tested at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <sstream>

#include "vcl/Bevel.h"
#include "vcl/Dialogs.h"
#include "vcl/Properties.h"
#include "vcl/WinControl.h"

namespace vcl {
namespace {

TEST(Properties, ControlTableInStreamingOrder) {
  std::vector<std::string_view> names;
  for (const TPropInfo& p : TControl::ControlProperties()) names.push_back(p.Name);
  EXPECT_EQ(names,
            (std::vector<std::string_view>{"Left", "Top", "Width", "Height", "Visible", "Color",
                                           "ParentColor", "Font", "ParentFont", "Align"}));
  EXPECT_EQ(&ControlProperty("Align"), FindProperty(TControl::ControlProperties(), "Align"));
  EXPECT_THROW(ControlProperty("XMin"), Exception);
}

// A control on a form, so that its colour follows the form's.
struct ControlOnForm : ::testing::Test {
  // From here the control shows the form's clBtnFace, which the tests below expect as its starting
  // colour.
  ControlOnForm() { control.SetParent(&form); }
  TForm form;
  // Declared after the form, so that it is destroyed first and leaves the form's lists while the
  // form still exists.
  TControl control{&form};
};

// The message names the last part of the path, Name for Font.Name, and not the way it was reached.
TEST_F(ControlOnForm, BadValuesRaiseNamingPropertyAndValueAndChangeNothing) {
  const struct {
    const char* path;
    TPropValue value;
    const char* message;
  } cases[] = {
      {"Width", std::int64_t{INT64_C(2147483648)},
       "invalid value \"2147483648\" for Width: expected an integer from -2147483648 to "
       "2147483647"},
      {"Width", 2.5,
       "invalid value \"2.5\" for Width: expected an integer from -2147483648 to 2147483647"},
      {"Visible", std::int64_t{1}, "invalid value \"1\" for Visible: expected true or false"},
      {"Align", std::int64_t{6},
       "invalid value \"6\" for Align: expected one of alNone, alTop, alBottom, alLeft, "
       "alRight, alClient"},
      {"Align", std::string("alNone"),
       "invalid value \"alNone\" for Align: expected one of alNone, alTop, alBottom, "
       "alLeft, alRight, alClient"},
      {"Color", std::int64_t{0x100000000},
       "invalid value \"4294967296\" for Color: expected #RRGGBB or the name of a colour "
       "constant, such as clRed"},
      {"Font.Name", false, "invalid value \"false\" for Name: expected a string"},
      {"Font.Size", std::int64_t{INT64_MIN},
       "invalid value \"-9223372036854775808\" for Size: expected an integer from -2147483648 "
       "to 2147483647"},
      {"Font", std::int64_t{0},
       "Font is an object and takes no single value: set one of its own properties"},
  };
  for (const auto& c : cases) {
    // For Font.Name the object is the control's font and not the control, so the value must be set
    // on target.Object.
    const TPropTarget target = ResolveProperty(control, c.path);
    ASSERT_NE(target.Prop, nullptr) << c.path;
    try {
      // The range is checked on the full 64-bit value: 2147483648 is one above the largest 32-bit
      // integer, and 0x100000000 would become 0 if it were cut to 32 bits first.
      SetPropValue(*target.Object, *target.Prop, c.value);
      ADD_FAILURE() << c.path << ": accepted";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(control.Width(), 0);
  EXPECT_TRUE(control.Visible());
  EXPECT_EQ(control.Align(), alNone);
  EXPECT_EQ(control.Color(), clBtnFace);
  EXPECT_EQ(control.Font(), TFont());
}

TEST_F(ControlOnForm, GoodValuesGoThroughTheSetters) {
  const struct {
    const char* path;
    TPropValue value;
  } cases[] = {
      {"Width", std::int64_t{-5}},          {"Align", std::int64_t{alClient}},
      {"Color", std::int64_t{clHighlight}},  // a system colour is a negative 32-bit value
      {"Font.Name", std::string("arial")},  {"Font.Size", std::int64_t{6}},
      {"Font.Color", std::int64_t{clRed}},  {"ParentFont", false},
  };
  for (const auto& c : cases) {
    const TPropTarget target = ResolveProperty(control, c.path);
    ASSERT_NE(target.Prop, nullptr) << c.path;
    SetPropValue(*target.Object, *target.Prop, c.value);
    // A width of -5 is accepted and read back unchanged; the check covers the range of the type
    // and not whether the size makes sense.
    EXPECT_EQ(GetPropValue(*target.Object, *target.Prop), c.value) << c.path;
  }
  // Setting Color by name turned ParentColor off, as SetColor does, so the setter ran.
  EXPECT_FALSE(control.ParentColor());
}

// A path that leads nowhere gives a null Prop and no exception: a wrong name, a part after Left
// (which is no object), an empty part, or other letter case.
TEST(Properties, ResolvingPaths) {
  TControl control(nullptr);
  const TPropTarget size = ResolveProperty(control, "Font.Size");
  EXPECT_EQ(size.Object, &control.Font());
  ASSERT_NE(size.Prop, nullptr);
  EXPECT_EQ(size.Prop->Name, "Size");
  for (const char* missing :
       {"Font.Style", "Nope.Size", "Left.X", "Font.", "", ".Left", "font.size"}) {
    EXPECT_EQ(ResolveProperty(control, missing).Prop, nullptr) << missing;
  }
}

// A control whose table publishes the named entries of ControlProperties().
template <std::size_t N>
class TPublishing : public TControl {
 public:
  explicit TPublishing(std::array<std::string_view, N> names) : TControl(nullptr) {
    // Copies the entry; a name missing from ControlProperties() raises here.
    for (std::size_t i = 0; i < N; ++i) FTable[i] = ControlProperty(names[i]);
  }
  // The span points into this object's own array and is good for as long as the control lives.
  std::span<const TPropInfo> PublishedProperties() const override { return FTable; }

 private:
  std::array<TPropInfo, N> FTable;
};

// Left and Top reach every control by name, each from its table where the
// class publishes it and from the placement properties where it does not.
TEST(Properties, PlacementPropertiesAreWhatTheTableLeavesOut) {
  const auto names = [](const TPersistent& object) {
    std::vector<std::string_view> list;
    for (const TPropInfo& p : object.PlacementProperties()) list.push_back(p.Name);
    return list;
  };
  using V = std::vector<std::string_view>;
  TPublishing<1> widthOnly({"Width"});
  TPublishing<2> leftOnly({"Width", "Left"});
  TPublishing<1> topOnly({"Top"});
  TForm form;
  EXPECT_EQ(names(widthOnly), (V{"Left", "Top"}));
  EXPECT_EQ(names(leftOnly), (V{"Top"}));
  EXPECT_EQ(names(topOnly), (V{"Left"}));
  EXPECT_EQ(names(form), V{});  // its table holds both
  EXPECT_EQ(names(TControl(nullptr)), V{});
  EXPECT_EQ(names(form.Font()), V{});

  for (TControl* control : std::initializer_list<TControl*>{&widthOnly, &leftOnly, &topOnly}) {
    for (const char* name : {"Left", "Top"}) {
      const TPropTarget target = ResolveProperty(*control, name);
      ASSERT_NE(target.Prop, nullptr) << name;
      EXPECT_EQ(target.Prop, FindDesignProperty(*control, name));
      SetPropValue(*target.Object, *target.Prop, std::int64_t{-9});
    }
    EXPECT_EQ(control->Left(), -9);
    EXPECT_EQ(control->Top(), -9);
  }
  // Left and Top have a second way to be found; Height has none when the class does not publish
  // it.
  EXPECT_EQ(FindDesignProperty(widthOnly, "Height"), nullptr);
}

// A value equal to its default is left out, a property with no default is written even at 0, and
// Color is left out while it follows the parent.
TEST_F(ControlOnForm, StoredRules) {
  const auto stored = [&](const char* name) {
    return IsStoredProp(control, *FindProperty(control.PublishedProperties(), name));
  };
  EXPECT_FALSE(stored("Color"));  // follows the parent
  EXPECT_FALSE(stored("Visible"));
  EXPECT_FALSE(stored("Align"));
  EXPECT_TRUE(stored("Left"));  // no default
  EXPECT_TRUE(stored("Font"));
  control.SetColor(clWindow);  // the declared default, yet chosen by the control
  control.SetVisible(false);
  EXPECT_TRUE(stored("Color"));
  EXPECT_TRUE(stored("Visible"));

  const auto formTable = form.PublishedProperties();
  ASSERT_EQ(formTable.size(), 5u);
  EXPECT_TRUE(IsStoredProp(form, *FindProperty(formTable, "Color")));
}

// An object with one real property whose declared default is 0.
class TWithReal : public TPersistent {
 public:
  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }
  std::string_view ClassName() const override { return "TWithReal"; }

 private:
  double FValue = 0;
};

// The comparison has to go beyond ==, under which -0.0 equals 0.0. There is no tolerance, so
// 1e-300 counts as different, and NaN differs from the default.
TEST(Properties, RealEqualsItsDefaultOnlyWithTheSameSign) {
  const TPropInfo prop = props::Make<TWithReal, &TWithReal::Value, &TWithReal::SetValue>(
      "Value", TPropKind::Real, 0.0);
  TWithReal object;
  const struct {
    double value;
    bool stored;
  } cases[] = {{0.0, false}, {-0.0, true}, {1e-300, true}, {std::nan(""), true}};
  for (const auto& c : cases) {
    object.SetValue(c.value);
    EXPECT_EQ(IsStoredProp(object, prop), c.stored) << c.value;
  }
}

TEST(EnumInfo, NamesAndValues) {
  EXPECT_EQ(TBevelCutInfo.ValueOf("bvRaised"), bvRaised);
  EXPECT_EQ(TBevelCutInfo.NameOf(bvSpace), "bvSpace");
  EXPECT_EQ(TAlignInfo.ValueOf("alclient"), std::nullopt);
  EXPECT_EQ(TAlignInfo.NameOf(-1), std::nullopt);
  // This is 2^32 and becomes 0 if cut to 32 bits, so the range must be checked on the full value.
  EXPECT_EQ(TAlignInfo.NameOf(INT64_C(0x100000000)), std::nullopt);
}

TEST(Dialogs, MessagesGoToTheInstalledHandlerOrStandardError) {
  std::vector<std::string> shown;
  // The handler writes to a local vector, so it has to be removed before the test ends. The old
  // one is kept to be put back.
  auto previous = SetShowMessageHandler([&](std::string_view text) { shown.emplace_back(text); });
  ShowMessage("Invalid power");
  EXPECT_EQ(shown, (std::vector<std::string>{"Invalid power"}));
  // A null handler sends messages to standard error, with a newline added.
  SetShowMessageHandler(nullptr);
  testing::internal::CaptureStderr();
  ShowMessage("to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
  SetShowMessageHandler(std::move(previous));
}

}  // namespace
}  // namespace vcl
