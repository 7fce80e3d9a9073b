// The component palette and the class registry as a program uses them
// directly: the last-index convention, page order, and the refusals that
// leave everything as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support.h"

using namespace package_test;
using ::testing::HasSubstr;

namespace {

// Registers small made-up component classes in the palette and the class registry, then reads
// pages and classes back to see what was added or refused. Each number given to the template makes
// a distinct C++ type, so one class name can be offered with two different types behind it. No
// test takes its registrations back, so each uses page and class names of its own. A snapshot
// taken before a refused call and compared after it shows that nothing was changed.
template <int N>
class TWidget : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  std::string_view ClassName() const override { return "TWidget"; }
  static std::span<const vcl::TPropInfo> Properties() { return {}; }
};

TEST(Palette, RegistersUpToTheLastIndexOnPagesInOrderOfFirstUse) {
  const vcl::TComponentClass classes[] = {vcl::ClassOf<TWidget<1>>("TOrderA"),
                                          vcl::ClassOf<TWidget<2>>("TOrderB"),
                                          vcl::ClassOf<TWidget<3>>("TOrderC")};
  // The last index counts from 0 and is included: 1 takes TOrderA and TOrderB and leaves TOrderC
  // out.
  vcl::RegisterComponents("OrderFirst", classes, 1);
  // The subspan holds TOrderC alone, so its last index is 0, not 2.
  vcl::RegisterComponents("OrderSecond", std::span(classes).subspan(2), 0);
  // A last index of -1 stands for no classes: the call is accepted and adds nothing.
  vcl::RegisterComponents("OrderFirst", classes, -1);
  vcl::RegisterComponents("OrderFirst", classes, 1);  // the same classes again: no change

  std::vector<std::string> pages;
  for (const auto& [page, names] : Snapshot().Pages) pages.push_back(page);
  const auto first = std::find(pages.begin(), pages.end(), "OrderFirst");
  ASSERT_NE(first, pages.end());
  // The next page is read below, so it has to exist first.
  ASSERT_NE(first + 1, pages.end());
  EXPECT_EQ(*(first + 1), "OrderSecond");
  EXPECT_EQ(PageClasses("OrderFirst"), (std::vector<std::string>{"TOrderA", "TOrderB"}));
  EXPECT_EQ(PageClasses("OrderSecond"), std::vector<std::string>{"TOrderC"});

  const vcl::TComponentClass* found = vcl::FindClass("TOrderB");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(vcl::SameClass(*found, classes[1]));
  TWidget<0> owner(nullptr);
  vcl::TComponent* made = found->Create(&owner);
  EXPECT_EQ(made->Owner(), &owner);
}

TEST(Palette, RefusalsChangeNothing) {
  const vcl::TComponentClass taken[] = {vcl::ClassOf<TWidget<10>>("TTaken")};
  vcl::RegisterComponents("Refusals", taken, 0);

  vcl::TComponentClass noFactory = vcl::ClassOf<TWidget<11>>("TNoFactory");
  noFactory.Create = nullptr;
  const vcl::TComponentClass fresh = vcl::ClassOf<TWidget<12>>("TFresh");
  // Shares its name with the class registered above but has another type behind it, so it is no
  // harmless repeat.
  const vcl::TComponentClass impostor = vcl::ClassOf<TWidget<13>>("TTaken");
  struct TCase {
    std::string Page;
    std::vector<vcl::TComponentClass> Classes;
    int LastIndex;
    std::string Cause;
  };
  // Where a class is at fault, the valid TFresh comes before it. Adding classes one by one until
  // the bad one turned up would leave TFresh behind, and the snapshots would differ.
  const TCase cases[] = {
      {"", {fresh}, 0, "the page has no name"},
      {"Refusals", {fresh}, 1, "the last index 1 is outside -1 to 0 for 1 classes"},
      {"Refusals", {fresh}, -2, "the last index -2 is outside"},
      {"Refusals", {fresh, fresh}, 1, "class \"TFresh\" is named twice"},
      {"Refusals", {fresh, noFactory}, 1, "\"TNoFactory\": no factory"},
      {"Refusals", {fresh, vcl::ClassOf<TWidget<14>>("2Bad")}, 1, "a class name is a letter"},
      {"Refusals", {fresh, impostor}, 1, "another class is registered under that name"},
      {"Elsewhere", {fresh, taken[0]}, 1, "class \"TTaken\" is on page \"Refusals\" already"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cause);
    const TWorld before = Snapshot();
    EXPECT_THAT([&] { vcl::RegisterComponents(c.Page, c.Classes, c.LastIndex); },
                ::testing::ThrowsMessage<vcl::Exception>(HasSubstr(c.Cause)));
    EXPECT_EQ(Snapshot(), before);
  }
  // Registering without a page meets the same name check.
  EXPECT_THAT([&] { vcl::RegisterClass(impostor); },
              ::testing::ThrowsMessage<vcl::Exception>(
                  HasSubstr("another class is registered under that name")));
}

TEST(Palette, AClassMayCarryItsOwnBitmap) {
  vcl::TComponentClass cls = vcl::ClassOf<TWidget<20>>("TWithBitmap");
  auto bitmap = std::make_shared<vcl::TPaletteBitmap>(24, 24);
  bitmap->SetIndex(3, 4, 9);
  cls.Bitmap = bitmap;
  vcl::RegisterComponents("Bitmaps", std::span(&cls, 1), 0);
  for (const vcl::TPalettePage& page : vcl::PalettePages()) {
    if (page.Name != "Bitmaps") continue;
    ASSERT_EQ(page.Classes.size(), 1u);
    // The program registered this class itself, so the entry names no package.
    EXPECT_EQ(page.Classes[0].Package, "");
    ASSERT_TRUE(page.Classes[0].Class.Bitmap);
    EXPECT_EQ(page.Classes[0].Class.Bitmap->Pixel(3, 4), vcl::clRed);
  }
}

}  // namespace
