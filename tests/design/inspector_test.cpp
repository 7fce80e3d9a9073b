// The inspector's names and the form's own properties, and the outline of
// the form's components.
#include "fixture.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace design_test {
namespace {

// Renames and edits of the form's own properties are steps like any other.
TEST_F(DesignTest, RenamesAndFormEditsAreUndoneAndDoneAgainByteForByte) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {
      {{"select ValueRuler", "set Name Top1"}, "Rename ValueRuler to Top1"},
      {{"deselect", "set Width 500"}, "Change Width of RulersForm"},
      {{"set Height 300"}, "Change Height of RulersForm"},
      {{"set Color clYellow"}, "Change Color of RulersForm"},
      {{"edit Name MyForm"}, "Rename RulersForm to MyForm"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Finish(), 0);
}

// The properties stand in the groups their table gives them, and the
// filter leaves in sight those whose name holds its text, in any case.
TEST_F(DesignTest, TheInspectorShowsGroupsAndFilters) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  const std::string all =
      "ok Name [Layout] Left Top Align Height Width Visible [Colours] Color ParentColor "
      "TicColor AutoColor [Scale] Decimals XMin XMax XDiv LeftToRight DivisionPlacement "
      "LengthUnits AutoDecimals InchDivisions LabelFormat AutoLabelFormat [Border] "
      "ShowBorder BevelInner BevelOuter BevelWidth BevelColor [Font] Font Font.Color "
      "ParentFont";
  EXPECT_EQ(design->Command("inspector-shown"), all);
  const struct {
    const char* Filter;
    std::string Shown;
  } cases[] = {
      {"color",
       "ok [Colours] Color ParentColor TicColor AutoColor [Border] BevelColor "
       "[Font] Font.Color"},
      {"XM", "ok [Scale] XMin XMax"},
      {"nothing", "ok "},
      {"", all},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(design->Command("filter " + std::string(c.Filter)), c.Shown) << c.Filter;
  }
  // The filter stays as another ruler, or the form, is inspected.
  EXPECT_EQ(design->Command("filter width"), "ok [Layout] Width [Border] BevelWidth");
  EXPECT_EQ(design->Command("select MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("inspector-shown"), "ok [Layout] Width [Border] BevelWidth");
  EXPECT_EQ(design->Command("deselect"), "ok");
  EXPECT_EQ(design->Command("inspector-shown"), "ok [Layout] Width");
  EXPECT_EQ(design->Finish(), 0);
}

// Reset puts the declared default back: one step for all the targets, none
// where every one has it, and a clear refusal where there is no default.
TEST_F(DesignTest, ResetToDefaultIsOneStepUndoneByteForByte) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {
      {{"select InchRuler", "reset TicColor"}, "Reset TicColor of InchRuler"},
      {{"select InchRuler", "reset LengthUnits"}, "Reset LengthUnits of InchRuler"},
      {{"select InchRuler", "select-add ValueRuler", "reset Color"}, "Reset Color of 2 rulers"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("reset Decimals"), "ok 0");
  EXPECT_EQ(design->Command("reset Decimals"), "ok 0");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Reset Decimals of ValueRuler\" redo=\"\"");
  EXPECT_EQ(design->Command("reset XMax"), "error: XMax has no default value");
  EXPECT_EQ(design->Command("reset Bogus"), "error: the inspector has no field \"Bogus\"");
  EXPECT_EQ(design->Command("get XMax"), "ok 2.5");
  EXPECT_EQ(design->Finish(), 0);
}

// The selection follows a renamed ruler, through undo and redo too.
TEST_F(DesignTest, TheSelectionFollowsARenamedRuler) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select InchRuler"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok InchRuler: THRuler");
  EXPECT_EQ(design->Command("edit Name Inches"), "ok Inches");
  EXPECT_EQ(design->Command("inspected"), "ok Inches: THRuler");
  EXPECT_EQ(design->Command("bounds"), "ok 40 48 580 33");
  EXPECT_EQ(design->Command("undo"), "ok Rename InchRuler to Inches");
  EXPECT_EQ(design->Command("inspected"), "ok InchRuler: THRuler");
  EXPECT_EQ(design->Command("get Name"), "ok InchRuler");
  EXPECT_EQ(design->Command("redo"), "ok Rename InchRuler to Inches");
  EXPECT_EQ(design->Command("get Name"), "ok Inches");
  EXPECT_EQ(design->Finish(), 0);
}

// A move shows in the Left and Top fields (the inspector's refresh touches
// only the fields whose values changed).
TEST_F(DesignTest, AMoveShowsInThePlaceFields) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("nudge 1 2"), "ok");
  EXPECT_EQ(design->Command("field Left"), "ok \"41\"");
  EXPECT_EQ(design->Command("field Top"), "ok \"10\"");
  EXPECT_EQ(design->Command("move 100 50"), "ok");
  EXPECT_EQ(design->Command("field Left"), "ok \"100\"");
  EXPECT_EQ(design->Command("field XMax"), "ok \"2.5\"");
  EXPECT_EQ(design->Command("undo"), "ok Move ValueRuler");
  EXPECT_EQ(design->Command("field Top"), "ok \"10\"");
  EXPECT_EQ(design->Finish(), 0);
}

// A name that is not an identifier or is taken is refused with the reason
// under the field, and nothing changes: the field shows the name again.
TEST_F(DesignTest, ABadNameIsRefusedWithTheReasonAndChangesNothing) {
  auto design = Start({kRulersForm.string()});
  const fs::path saved = Dir / "saved.vkform";
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  const std::string text = ReadText(saved);
  const struct {
    const char* Target;  // a ruler's name, or "" for the form
    const char* Name;
    const char* Reason;
  } cases[] = {
      {"ValueRuler", "1st",
       "Name: \"1st\" is not a name: a letter or an underscore, then letters, "
       "digits and underscores"},
      {"ValueRuler", "Value Ruler",
       "Name: \"Value Ruler\" is not a name: a letter or an "
       "underscore, then letters, digits and underscores"},
      {"ValueRuler", "Lineal\xC3\xA9",
       "Name: \"Lineal\xC3\xA9\" is not a name: a letter or an "
       "underscore, then letters, digits and underscores"},
      {"ValueRuler", "", "Name: a component needs a name"},
      {"ValueRuler", "InchRuler", "Name: \"InchRuler\" is already the name of InchRuler (THRuler)"},
      {"ValueRuler", "RulersForm", "Name: \"RulersForm\" is the form's name"},
      {"", "MillimetreRuler",
       "Name: \"MillimetreRuler\" is already the name of MillimetreRuler (TVRuler)"},
      {"", "", "Name: a component needs a name"},
  };
  for (const auto& c : cases) {
    const std::string target = *c.Target ? c.Target : "RulersForm";
    EXPECT_EQ(design->Command(*c.Target ? std::string("select ") + c.Target : "deselect"), "ok");
    EXPECT_EQ(design->Command("edit Name \"" + std::string(c.Name) + "\""),
              std::string("error: ") + c.Reason);
    // The field shows the name it has, with the reason under it.
    EXPECT_TRUE(design->Command("field Name").starts_with("ok \"" + target + "\" error \"Name: "))
        << c.Name;
    EXPECT_EQ(design->Command("get Name"), "ok " + target);
  }
  // A name of 255 characters is taken, one more is not.
  EXPECT_EQ(design->Command("set Name " + std::string(256, 'a')),
            "error: Name: a name has at most 255 characters");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  EXPECT_EQ(ReadText(saved), text);
  // The name given back to the ruler clears the message.
  EXPECT_EQ(design->Command("set Name " + std::string(255, 'a')), "ok " + std::string(255, 'a'));
  EXPECT_EQ(design->Command("field Name").find(" error "), std::string::npos);
  EXPECT_EQ(design->Finish(), 0);
}

// The form selected (a click on the empty form) shows its own properties,
// and the view follows a new size or colour at once and again after undo.
TEST_F(DesignTest, TheFormsSizeAndColourShowAtOnceAndAfterUndo) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("deselect"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok RulersForm: TForm");
  EXPECT_EQ(design->Command("inspector"), "ok Name Left Top Width Height Color");
  EXPECT_EQ(design->Command("get Width"), "ok 640");
  EXPECT_EQ(design->Command("get Color"), "ok clBtnFace");
  // Smaller than its rulers: they stay on the form, cut at its edge.
  EXPECT_EQ(design->Command("edit Width 300"), "ok 300");
  EXPECT_EQ(design->Command("edit Height 40"), "ok 40");
  EXPECT_EQ(design->Command("edit Color clAqua"), "ok clAqua");
  const fs::path small = Dir / "small.vkform";
  EXPECT_EQ(design->Command("save " + small.string()), "ok");
  const TPicture expected = Render(small);
  ASSERT_EQ(expected.Width, 300);
  ASSERT_EQ(expected.Height, 40);
  const TPicture shown = Snapshot(*design);
  // One pixel more each way, for the selection's frame at the far edge.
  EXPECT_EQ(shown.Width, 301);
  EXPECT_EQ(shown.Height, 41);
  EXPECT_EQ(Differences(shown, expected), 0);
  EXPECT_NE(ReadText(small).find("  object MillimetreRuler: TVRuler\n"), std::string::npos);
  // Larger: the rulers are drawn where the form had cut them.
  EXPECT_EQ(design->Command("set Height 500"), "ok 500");
  const fs::path large = Dir / "large.vkform";
  EXPECT_EQ(design->Command("save " + large.string()), "ok");
  EXPECT_EQ(Differences(Snapshot(*design), Render(large)), 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(design->Command("undo").starts_with("ok "));
  EXPECT_EQ(Differences(Snapshot(*design), Render(kRulersForm)), 0);
  EXPECT_EQ(design->Command("redo"), "ok Change Width of RulersForm");
  EXPECT_EQ(Snapshot(*design).Width, 301);
  EXPECT_EQ(design->Finish(), 0);
}

// A size the view cannot show is refused with the reason, and nothing changes.
TEST_F(DesignTest, AFormSizeThatCannotBeShownIsRefused) {
  auto design = Start({kRulersForm.string()});
  const std::string refusal =
      " pixels: each side must be 1 to 32767 pixels and the area at most 67108864 pixels";
  const struct {
    const char* Command;
    std::string Error;
  } cases[] = {
      {"set Width 0",
       "Width: the form cannot be shown: cannot make a picture of 0 x 260" + refusal},
      {"set Height -5",
       "Height: the form cannot be shown: cannot make a picture of 640 x -5" + refusal},
      {"set Width 40000",
       "Width: the form cannot be shown: cannot make a picture of 40000 x 260" + refusal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(design->Command(c.Command), "error: " + c.Error);
  }
  EXPECT_EQ(design->Command("get Width"), "ok 640");
  EXPECT_EQ(design->Command("get Height"), "ok 260");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(Differences(Snapshot(*design), Render(kRulersForm)), 0);
  EXPECT_EQ(design->Finish(), 0);
}

// Several rulers selected: the inspector shows what they share, a value
// where all agree and an empty field where they differ.
TEST_F(DesignTest, SeveralRulersShowWhatTheyShareAndEmptyFieldsWhereTheyDiffer) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("select-add InchRuler"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok 2 rulers");
  // Their class's rows, without the Name that is each one's own.
  std::string rows = InspectorRows(vkrulers::THRuler::Properties());
  rows.erase(rows.find(" Name"), 5);
  EXPECT_EQ(design->Command("inspector"), rows);
  const struct {
    const char* Path;
    const char* Value;  // "" where they differ
    const char* Field;
  } cases[] = {
      {"Left", "40", "40"},    {"Top", "", ""},
      {"XMax", "", ""},        {"Color", "", ""},
      {"Decimals", "", ""},    {"ShowBorder", "true", "true"},
      {"AutoColor", "", ""},   {"BevelInner", "bvNone", "bvNone"},
      {"LengthUnits", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(design->Command(std::string("get ") + c.Path), std::string("ok ") + c.Value)
        << c.Path;
    EXPECT_EQ(design->Command(std::string("field ") + c.Path),
              "ok \"" + std::string(c.Field) + "\"")
        << c.Path;
  }
  EXPECT_EQ(design->Command("get Name"), "error: the 2 rulers do not share a property \"Name\"");
  // A horizontal and a vertical ruler share no XMax.
  EXPECT_EQ(design->Command("select-add MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok 3 rulers");
  EXPECT_EQ(design->Command("get XMax"), "error: the 3 rulers do not share a property \"XMax\"");
  EXPECT_EQ(design->Command("get Decimals"), "ok ");
  EXPECT_EQ(design->Finish(), 0);
}

// An edit of several is one step for all of them: undone and done again,
// the form text is byte for byte as it was; a refused value changes none.
TEST_F(DesignTest, AnEditOfSeveralIsOneStepForAll) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("select-add InchRuler"), "ok");
  const TStep steps[] = {
      {{"edit XMax 50"}, "Change XMax of 2 rulers"},
      {{"edit Top 100"}, "Change Top of 2 rulers"},
      {{"set AutoColor false"}, "Change AutoColor of 2 rulers"},
      // A setter that rewrites other properties, on each of them.
      {{"set LengthUnits luActualMM"}, "Change LengthUnits of 2 rulers"},
      {{"edit Font \"DejaVu Serif 12\""}, "Change Font of 2 rulers"},
      {{"select-add MillimetreRuler", "set Color clYellow"}, "Change Color of 3 rulers"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Command("get Color"), "ok clYellow");
  // Two of the three have the new font: the font button shows none.
  EXPECT_EQ(design->Command("field Font"), "ok \"\"");
  EXPECT_EQ(design->Command("get Font.Name"), "ok ");
  const fs::path saved = Dir / "several.vkform";
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  const std::string text = ReadText(saved);
  EXPECT_EQ(design->Command("edit Decimals 300"),
            "error: invalid value \"300\" for Decimals: expected an integer from 0 to 255");
  EXPECT_EQ(design->Command("set Decimals abc"),
            "error: invalid value \"abc\" for Decimals: expected an integer from 0 to 255");
  // The field shows the reason under it.
  EXPECT_NE(design->Command("field Decimals").find(" error \"invalid value "), std::string::npos);
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  EXPECT_EQ(ReadText(saved), text);
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Finish(), 0);
}

// The outline lists the form and its rulers in the form's order, selects
// what is clicked in it, and follows places, renames, deletes, undo and New.
TEST_F(DesignTest, TheOutlineFollowsTheFormAndSelectsWhatIsClicked) {
  auto design = Start({kRulersForm.string()});
  const std::string rows = "ValueRuler: THRuler, InchRuler: THRuler, MillimetreRuler: TVRuler";
  EXPECT_EQ(design->Command("outline"), "ok *RulersForm: TForm, " + rows);
  EXPECT_EQ(design->Command("outline-click 2"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok InchRuler: THRuler");
  EXPECT_EQ(design->Command("bounds"), "ok 40 48 580 33");
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, ValueRuler: THRuler, *InchRuler: THRuler, "
            "MillimetreRuler: TVRuler");
  // A selection on the form shows in the outline.
  EXPECT_EQ(design->Command("select MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, ValueRuler: THRuler, InchRuler: THRuler, "
            "*MillimetreRuler: TVRuler");
  EXPECT_EQ(design->Command("place TVRuler 300 100"), "ok VRuler1");
  EXPECT_EQ(design->Command("set Name Side"), "ok Side");
  EXPECT_EQ(design->Command("outline"), "ok RulersForm: TForm, " + rows + ", *Side: TVRuler");
  EXPECT_EQ(design->Command("delete"), "ok");
  EXPECT_EQ(design->Command("outline"), "ok *RulersForm: TForm, " + rows);
  EXPECT_EQ(design->Command("undo"), "ok Delete Side");
  EXPECT_EQ(design->Command("undo"), "ok Rename VRuler1 to Side");
  EXPECT_EQ(design->Command("outline"), "ok *RulersForm: TForm, " + rows + ", VRuler1: TVRuler");
  EXPECT_EQ(design->Command("outline-click 4"), "ok");
  EXPECT_EQ(design->Command("get Name"), "ok VRuler1");
  // The form's row selects the form; a Ctrl-click on the only selected row
  // leaves the form selected.
  EXPECT_EQ(design->Command("outline-click 0"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok RulersForm: TForm");
  EXPECT_EQ(design->Command("outline-click 3"), "ok");
  EXPECT_EQ(design->Command("outline-click 3 ctrl"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok RulersForm: TForm");
  EXPECT_EQ(design->Command("outline").substr(0, 4), "ok *");
  // Several selected on the form are all selected in the outline.
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("select-add MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, *ValueRuler: THRuler, InchRuler: THRuler, "
            "*MillimetreRuler: TVRuler, VRuler1: TVRuler");
  EXPECT_EQ(design->Command("outline-click 2 ctrl"), "ok");
  EXPECT_EQ(design->Command("inspected"), "ok 3 rulers");
  EXPECT_EQ(design->Command("outline-click 5"), "error: the outline has no row 5: it has 5");
  EXPECT_EQ(design->Command("new"), "ok");
  EXPECT_EQ(design->Command("outline"), "ok *Form1: TForm");
  EXPECT_EQ(design->Finish(), 0);
}

// In a long outline, the row of a ruler selected on the form comes into sight.
TEST_F(DesignTest, TheOutlineScrollsToWhatIsSelected) {
  std::string text = "object Long: TForm\n";
  // More rows than the first frame's outline is given at once: the last
  // come after it.
  for (int i = 1; i <= 120; ++i) {
    text += "  object HRuler" + std::to_string(i) +
            ": THRuler\n    Top = " + std::to_string(i * 8) + "\n  end\n";
  }
  const fs::path form = Dir / "long.vkform";
  std::ofstream(form) << text << "end\n";
  auto design = Start({form.string()});
  EXPECT_EQ(design->Command("outline-row 120"), "error: the outline shows no row 120");
  EXPECT_EQ(design->Command("select HRuler120"), "ok");
  EXPECT_TRUE(design->Command("outline-row 120").starts_with("ok "));
  EXPECT_EQ(design->Command("select HRuler70"), "ok");
  EXPECT_TRUE(design->Command("outline-row 70").starts_with("ok "));
  EXPECT_EQ(design->Command("outline-row 1"), "error: the outline shows no row 1");
  EXPECT_EQ(design->Command("deselect"), "ok");
  EXPECT_TRUE(design->Command("outline-row 0").starts_with("ok "));
  EXPECT_EQ(design->Finish(), 0);
}

// A real click on an outline's row selects its ruler; one on the form's row the form.
TEST_F(DesignInputTest, AClickInTheOutlineSelectsOnTheForm) {
  auto design = Start({kRulersForm.string()});
  auto click = [&](int row, const std::string& keys = "") {
    int x = -1, y = -1;
    const std::string answer = design->Command("outline-row " + std::to_string(row));
    ASSERT_EQ(std::sscanf(answer.c_str(), "ok %d %d", &x, &y), 2) << answer;
    XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
        (keys.empty() ? " click 1" : " keydown " + keys + " click 1 keyup " + keys));
  };
  click(2);
  EXPECT_EQ(Await(*design, "inspected", "ok InchRuler: THRuler"), "ok InchRuler: THRuler");
  EXPECT_EQ(design->Command("bounds"), "ok 40 48 580 33");
  // Ctrl-click adds a row to the selection.
  click(3, "ctrl");
  EXPECT_EQ(Await(*design, "inspected", "ok 2 rulers"), "ok 2 rulers");
  EXPECT_EQ(design->Command("selection"), "ok MillimetreRuler InchRuler");
  click(0);
  EXPECT_EQ(Await(*design, "inspected", "ok RulersForm: TForm"), "ok RulersForm: TForm");
  EXPECT_EQ(design->Command("bounds"), "error: no ruler is selected");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
