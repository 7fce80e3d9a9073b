/*
 * Reduces components and forms to values that can be compared: a dump of text lines and a list of
 * recorded paint operations. ExpectSameForm puts the two together, dumping both forms, painting
 * both and dumping them again. DumpTable walks the published property tables, such as the one
 * TProbe supplies here, so a dump follows whatever a class publishes. RegisterTestClasses has to
 * run before a form text naming these classes is read.
 */
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>

#include "vcl/ClassRegistry.h"
#include "vcl/GraphicControl.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace formtest {

// False is accepted and changes nothing, as Fail() returns false regardless.
void TProbe::SetFail(bool value) {
  if (value) throw vcl::Exception("the probe refuses");
}

std::span<const vcl::TPropInfo> TProbe::Properties() {
  using C = TProbe;
  namespace props = vcl::props;
  // Static, because the returned span points into it. The range of Count stands only here:
  // SetCount itself takes 5000.
  static const std::array<vcl::TPropInfo, 6> table{
      props::Make<C, &C::Ratio, &C::SetRatio>("Ratio", vcl::TPropKind::Real, vcl::TPropValue(0.0)),
      props::Integer<C, &C::Count, &C::SetCount>("Count", -1000, 1000, 0),
      props::Make<C, &C::Caption, &C::SetCaption>("Caption", vcl::TPropKind::String),
      props::Make<C, &C::Tint, &C::SetTint>("Tint", vcl::TPropKind::Color),
      props::Make<C, &C::Fail, &C::SetFail>("Fail", vcl::TPropKind::Boolean,
                                            vcl::TPropValue(false)),
      vcl::ControlProperty("Align"),
  };
  return table;
}

void RegisterTestClasses() {
  static const bool done = [] {
    vkrulers::RegisterRulerClasses();
    vcl::RegisterClass(vcl::ClassOf<TProbe>("TProbe"));
    return true;
  }();
  (void)done;
}

namespace {

std::string ValueText(const vcl::TPropValue& value) {
  // Hexadecimal notation loses no bits, so reals differing only in the last one give different
  // lines; 0.5 becomes 0x1p-1.
  if (const double* d = std::get_if<double>(&value)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", *d);
    return buffer;
  }
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  return "'" + std::get<std::string>(value) + "'";
}

void DumpTable(const vcl::TPersistent& object, const std::string& prefix,
               std::vector<std::string>& lines) {
  for (const vcl::TPropInfo& prop : object.PublishedProperties()) {
    const std::string name = prefix + std::string(prop.Name);
    if (prop.Kind == vcl::TPropKind::Object) {
      // The prefix grows with each level, so the Name attribute of Font is listed as Font.Name.
      DumpTable(prop.ConstObject(object), name + ".", lines);
    } else {
      lines.push_back(name + "=" + ValueText(vcl::GetPropValue(object, prop)));
    }
  }
}

template <class R>
void DumpOffsets(const vcl::TPersistent& object, std::vector<std::string>& lines) {
  if (const auto* r = dynamic_cast<const R*>(&object)) {
    lines.push_back("PrintOffsetX=" + std::to_string(r->PrintOffsetX()));
    lines.push_back("PrintOffsetY=" + std::to_string(r->PrintOffsetY()));
  }
}

}  // namespace

std::vector<std::string> Dump(const vcl::TPersistent& object) {
  std::vector<std::string> lines{"class=" + std::string(object.ClassName())};
  if (const auto* c = dynamic_cast<const vcl::TComponent*>(&object)) {
    lines.push_back("name=" + c->Name());
  }
  // Placement is read directly because a table may omit it: TProbe publishes Align but neither
  // Left nor Top.
  if (const auto* c = dynamic_cast<const vcl::TControl*>(&object)) {
    lines.push_back("left=" + std::to_string(c->Left()));
    lines.push_back("top=" + std::to_string(c->Top()));
  }
  DumpTable(object, "", lines);
  DumpOffsets<vkrulers::THRuler>(object, lines);
  DumpOffsets<vkrulers::TVRuler>(object, lines);
  return lines;
}

std::vector<vcl::recording::TRecord> PaintAll(vcl::TForm& form) {
  vcl::recording::TRecordLog log;
  form.SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&log));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (auto* g = dynamic_cast<vcl::TGraphicControl*>(form.Components(i))) g->Paint();
  }
  // The surface holds a pointer to the local log, so the form must let go of it before this
  // function returns.
  form.SetSurface(nullptr);
  return log.Records;
}

void ExpectSameForm(vcl::TForm& original, vcl::TForm& loaded) {
  // A fatal check: the loops below index both forms by the count of the original.
  ASSERT_EQ(loaded.ComponentCount(), original.ComponentCount());
  const auto expectSameDumps = [&](const char* when) {
    EXPECT_EQ(Dump(loaded), Dump(original)) << "the form " << when;
    for (int i = 0; i < original.ComponentCount(); ++i) {
      EXPECT_EQ(Dump(*loaded.Components(i)), Dump(*original.Components(i)))
          << "component " << i << " " << when;
    }
  };
  expectSameDumps("before painting");
  const auto expected = PaintAll(original);
  const auto actual = PaintAll(loaded);
  // Two empty recordings would compare equal and prove nothing, so the original must paint
  // something.
  EXPECT_FALSE(expected.empty());
  EXPECT_TRUE(actual == expected) << "the paint differs: " << actual.size() << " records against "
                                  << expected.size();
  expectSameDumps("after painting");
}

}  // namespace formtest
