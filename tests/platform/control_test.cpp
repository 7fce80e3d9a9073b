/*
 * Exercises ownership, parenting, colour inheritance and painting of controls without a real
 * window. Two relations run side by side: an owner deletes its components, while a parent gives a
 * control its place, colour and drawing surface and does not delete it. Changing a property such
 * as the width or colour reports an invalidation to the window, while painting happens when Paint
 * is called, where TPaintPass reports its begin and end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"

namespace vcl {
namespace {

// A component that writes its name to a journal when it is destroyed.
class TJournalled : public TComponent {
 public:
  TJournalled(TComponent* owner, std::string name, std::vector<std::string>& journal)
      : TComponent(owner), FJournal(journal) {
    SetName(std::move(name));
  }
  // Runs before the base class destroys the owned components, so an owner's name comes ahead of
  // theirs.
  ~TJournalled() override { FJournal.push_back(Name()); }
  std::string_view ClassName() const override { return "TJournalled"; }

 private:
  // A reference, so the journal must outlive the components that write to it.
  std::vector<std::string>& FJournal;
};

TEST(Component, OwnerDestroysOwnedComponentsLastFirst) {
  std::vector<std::string> journal;
  auto* owner = new TJournalled(nullptr, "owner", journal);
  new TJournalled(owner, "a", journal);
  auto* b = new TJournalled(owner, "b", journal);
  new TJournalled(b, "b1", journal);
  new TJournalled(owner, "c", journal);
  ASSERT_EQ(owner->ComponentCount(), 3);
  delete owner;
  // Going back from the last one added, c goes first, then b with its own b1, then a.
  EXPECT_EQ(journal, (std::vector<std::string>{"owner", "c", "b", "b1", "a"}));
}

TEST(Component, ComponentDestroyedDirectlyLeavesItsOwner) {
  std::vector<std::string> journal;
  TJournalled owner(nullptr, "owner", journal);
  auto* a = new TJournalled(&owner, "a", journal);
  auto* b = new TJournalled(&owner, "b", journal);
  // The component takes itself off the owner's list, which keeps the owner from deleting it a
  // second time; b moves down to index 0.
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  EXPECT_THROW(owner.Components(1), Exception);
  EXPECT_THROW(owner.Components(-1), Exception);
}

// A form with a control on it, counting invalidations and paint passes.
struct OnForm : ::testing::Test {
  OnForm() {
    form.OnControlInvalidate = [this](TControl&) { ++invalidations; };
    form.OnControlPaint = [this](TControl&, TPaintPhase) { ++paints; };
  }
  TForm form;
  int invalidations = 0;
  int paints = 0;
};

TEST_F(OnForm, NewControlDefaultsAndTakingTheParentsColour) {
  TControl control(nullptr);
  EXPECT_TRUE(control.Visible());
  EXPECT_EQ(control.Color(), clWindow);
  EXPECT_TRUE(control.ParentColor());
  EXPECT_TRUE(control.ParentFont());
  EXPECT_EQ(control.Align(), alNone);
  EXPECT_EQ(control.ClientRect(), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(form.Color(), clBtnFace);
  // With ParentColor on, joining the form replaces clWindow with the form's clBtnFace.
  control.SetParent(&form);
  EXPECT_EQ(control.Color(), clBtnFace);
  EXPECT_TRUE(control.ParentColor());
}

TEST_F(OnForm, AssigningColourKeepsParentColourOnlyForTheParentsOwn) {
  const struct {
    TColor assigned;
    bool parentColorAfter;
  } cases[] = {
      {clRed, false},
      {clBtnFace, true},  // no change at all
      {clWindow, false},
  };
  for (const auto& c : cases) {
    // A new control per case, since ParentColor stays off once a different colour is set. It is
    // local although the form owns it: it is destroyed first and leaves the form's list.
    TControl control(&form);
    control.SetParent(&form);
    control.SetColor(c.assigned);
    EXPECT_EQ(control.Color(), c.assigned);
    EXPECT_EQ(control.ParentColor(), c.parentColorAfter) << std::hex << c.assigned;
  }
  TControl control(&form);
  control.SetParent(&form);
  control.SetColor(clRed);
  control.SetColor(clBtnFace);  // back to the parent's colour: ParentColor stays as it was
  EXPECT_FALSE(control.ParentColor());
  control.SetParentColor(true);
  EXPECT_TRUE(control.ParentColor());
  EXPECT_EQ(control.Color(), clBtnFace);
}

TEST_F(OnForm, ParentColourPassesDownToControlsThatFollowIt) {
  TWinControl panel(&form);
  panel.SetParent(&form);
  TControl follows(&form), own(&form), nested(&form);
  follows.SetParent(&form);
  own.SetParent(&form);
  own.SetColor(clRed);
  nested.SetParent(&panel);
  // The set-up above has already been counted, own.SetColor for one.
  invalidations = 0;
  form.SetColor(clNavy);
  EXPECT_EQ(follows.Color(), clNavy);
  EXPECT_EQ(panel.Color(), clNavy);
  EXPECT_EQ(nested.Color(), clNavy);
  EXPECT_EQ(own.Color(), clRed);
  EXPECT_EQ(invalidations, 3);  // follows, panel, nested; the form has no parent to tell
  EXPECT_EQ(paints, 0);
}

TEST_F(OnForm, PropertyChangesOnlyInvalidateAndFontLeavesParentFont) {
  TControl control(&form);
  control.SetParent(&form);
  invalidations = 0;
  control.SetWidth(200);
  control.SetHeight(33);
  control.SetVisible(false);
  control.SetColor(clRed);
  control.SetParentColor(true);
  control.Font().SetSize(6);
  // One for each call above: SetParentColor counts because it turns clRed back into the form's
  // colour, and the hidden control still reports.
  EXPECT_EQ(invalidations, 6);
  control.SetWidth(200);  // the same value again
  control.SetParentFont(false);
  control.SetAlign(alClient);
  EXPECT_EQ(invalidations, 6);
  control.SetParentFont(true);
  control.Font().SetName("arial");
  EXPECT_TRUE(control.ParentFont());
  EXPECT_EQ(paints, 0);
}

TEST_F(OnForm, ReparentingMovesTheControlAndDestructionRemovesIt) {
  TWinControl a(&form), b(&form);
  a.SetParent(&form);
  b.SetParent(&a);
  auto* control = new TControl(&form);
  control->SetParent(&a);
  EXPECT_EQ(a.Controls(), (std::vector<TControl*>{&b, control}));
  // Joining b takes the control off a's list, so it is not listed under both.
  control->SetParent(&b);
  EXPECT_EQ(a.Controls(), (std::vector<TControl*>{&b}));
  EXPECT_EQ(b.Controls(), (std::vector<TControl*>{control}));
  delete control;
  EXPECT_TRUE(b.Controls().empty());
  EXPECT_THROW(a.SetParent(&b), Exception);  // a window inside itself
  EXPECT_THROW(a.SetParent(&a), Exception);
  EXPECT_EQ(a.Parent(), &form);
}

TEST_F(OnForm, WindowOriginSumsPlacesUpToTheTopLevelWindow) {
  form.SetLeft(1000);
  form.SetTop(1000);
  TWinControl panel(&form);
  panel.SetParent(&form);
  panel.SetLeft(10);
  panel.SetTop(20);
  TControl control(&form);
  control.SetParent(&panel);
  control.SetLeft(3);
  control.SetTop(4);
  // 10 + 3 and 20 + 4; the form's own place, 1000, is left out because the origin is relative to
  // the top-level window.
  EXPECT_EQ(control.WindowOrigin(), (TPoint{13, 24}));
  EXPECT_EQ(form.WindowOrigin(), (TPoint{0, 0}));
}

TEST(Control, WindowDestroyedBeforeItsControlsLeavesThemWithoutParent) {
  TControl outliving(nullptr);
  {
    TForm form;
    outliving.SetParent(&form);
  }
  // The form cleared the link as it was destroyed; it did not delete the control, which it does
  // not own.
  EXPECT_EQ(outliving.Parent(), nullptr);
  outliving.SetColor(clRed);  // must not reach the destroyed window
}

// A graphic control that opens a paint pass and draws a line.
class TLiner : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint() override {
    // Reports begin when built and end when it goes out of scope, so the drawing lies between the
    // two. With no parent it reports nothing.
    TPaintPass pass(*this);
    Canvas().LineTo(1, 1);
  }
};

TEST(GraphicControl, CanvasDrawsOnTheSurfaceOfTheTopLevelWindow) {
  recording::TRecordLog log;
  TForm form;
  TWinControl panel(&form);
  panel.SetParent(&form);
  TLiner liner(&form);
  liner.SetParent(&panel);
  EXPECT_EQ(liner.Canvas().Device(), nullptr);
  // Set after the controls were parented: the liner finds it by way of the panel and the form.
  form.SetSurface(std::make_shared<recording::TRecordingSurface>(&log));
  ASSERT_NE(liner.Canvas().Device(), nullptr);
  EXPECT_EQ(liner.Canvas().Device()->Name(), "control");

  std::vector<std::string> phases;
  form.OnControlPaint = [&](TControl& c, TPaintPhase p) {
    phases.push_back(std::string(c.ClassName()) +
                     (p == TPaintPhase::Begin ? " begin form" : " end form"));
  };
  panel.OnControlPaint = [&](TControl&, TPaintPhase p) {
    phases.push_back(p == TPaintPhase::Begin ? "begin panel" : "end panel");
  };
  liner.Paint();
  // Both phases go from the nearest window outwards, so the panel hears of them before the form.
  // TLiner has no ClassName of its own and shows its base's.
  EXPECT_EQ(phases, (std::vector<std::string>{"begin panel", "TGraphicControl begin form",
                                              "end panel", "TGraphicControl end form"}));
  EXPECT_EQ(log.Records.size(), 1u);

  liner.SetParent(nullptr);
  EXPECT_EQ(liner.Canvas().Device(), nullptr);
  liner.Paint();  // no parent: no pass reported, nothing drawn
  EXPECT_EQ(phases.size(), 4u);
  EXPECT_EQ(log.Records.size(), 1u);
}

}  // namespace
}  // namespace vcl
