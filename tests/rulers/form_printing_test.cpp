#include <gtest/gtest.h>

#include "RulerTestSupport.h"
#include "vkrulers/FormPrinting.h"

namespace rulertest {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

using FormPrinting = RulerTest;

TEST_F(FormPrinting, VisibleRulersPrintAtTheirPlaceInOneJob) {
  auto& h = Make<THRuler>();
  h.SetLeft(96);
  h.SetTop(48);
  auto& hidden = Make<TVRuler>();
  hidden.SetVisible(false);
  auto& v = Make<TVRuler>();
  v.SetLeft(192);
  Log.Clear();

  const auto rulers = vkrulers::PrintableRulers(Form);
  ASSERT_EQ(rulers.size(), 2u);
  EXPECT_EQ(rulers[0].Ruler, &h);
  EXPECT_DOUBLE_EQ(rulers[0].XOffset, 1.0);
  EXPECT_DOUBLE_EQ(rulers[0].YOffset, 0.5);
  EXPECT_EQ(rulers[1].Ruler, &v);
  EXPECT_DOUBLE_EQ(rulers[1].XOffset, 2.0);

  vkrulers::PrintRulers(rulers);
  const auto jobs = Only<TJobRecord>(Log.Records);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs.front().Event, TJobEvent::Begin);
  EXPECT_EQ(jobs.back().Event, TJobEvent::End);
  // Each background lands on paper at its offset in printer pixels.
  const auto rects = Only<TRectRecord>(Log.Records);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].Canvas, kPrinter);
  EXPECT_EQ(rects[0].Rect.Left, 600);
  EXPECT_EQ(rects[0].Rect.Top, 300);
  EXPECT_EQ(rects[1].Rect.Left, 1200);
  EXPECT_EQ(h.DrawCanvas(), &h.Canvas());
}

TEST_F(FormPrinting, AFailingRulerAbandonsTheJob) {
  auto& v = Make<TVRuler>();
  // A printing pass divides by the screen width.
  vcl::Screen().SetWidth(0);
  EXPECT_THROW(vkrulers::PrintRulers(vkrulers::PrintableRulers(Form)), vcl::Exception);
  const auto jobs = Only<TJobRecord>(Log.Records);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs.back().Event, TJobEvent::Abort);
  EXPECT_FALSE(vcl::Printer().Printing());
  EXPECT_EQ(v.DrawCanvas(), &v.Canvas());
}

TEST_F(FormPrinting, AnUnknownScreenResolutionCannotPlaceRulers) {
  Make<THRuler>();
  vcl::Screen().SetPixelsPerInch(0);
  EXPECT_THROW(vkrulers::PrintableRulers(Form), vcl::Exception);
}

}  // namespace
}  // namespace rulertest
