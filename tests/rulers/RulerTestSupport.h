// A form on the recording surface, a recording printer over the same log, a
// ShowMessage handler that collects, and builders of the records a ruler is
// expected to draw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/VkRulers.h"

namespace rulertest {

using vcl::TColor;
using vcl::recording::TFrameRecord;
using vcl::recording::TJobEvent;
using vcl::recording::TJobRecord;
using vcl::recording::TLineRecord;
using vcl::recording::TRecord;
using vcl::recording::TRectRecord;
using vcl::recording::TTextRecord;

inline constexpr std::string_view kControl = vcl::recording::kControlCanvas;
inline constexpr std::string_view kPrinter = vcl::recording::kPrinterCanvas;
inline constexpr TColor kSilver = vcl::RGB(0xC0, 0xC0, 0xC0);

// A line as the recording device writes it.
inline TRecord Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                    TColor pen = vcl::clBlack, std::string_view canvas = kControl) {
  return TLineRecord{canvas, {x0, y0}, {x1, y1}, pen};
}

// A label in arial 6, black, with a clear brush unless a background is given.
inline TRecord Text(std::int64_t x, std::int64_t y, std::string text,
                    std::optional<TColor> background = std::nullopt,
                    std::string_view canvas = kControl) {
  return TTextRecord{canvas, {x, y}, std::move(text), "arial", 6, vcl::clBlack, background};
}

inline TRecord Rect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                    std::optional<TColor> pen = vcl::clBlack, std::optional<TColor> brush = kSilver,
                    std::string_view canvas = kControl) {
  return TRectRecord{canvas, {l, t, r, b}, pen, brush};
}

// The bevel of a new ruler on a clBtnFace form: one raised ring, 1 pixel wide.
inline TRecord Frame(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                     TColor topLeft = vcl::RGB(230, 230, 230),
                     TColor bottomRight = vcl::RGB(154, 154, 154), std::int64_t width = 1) {
  return TFrameRecord{kControl, {l, t, r, b}, topLeft, bottomRight, width};
}

inline TRecord Job(TJobEvent event) {
  return TJobRecord{event};
}

// The records of one kind, in order.
template <class R>
std::vector<R> Only(const std::vector<TRecord>& records) {
  std::vector<R> out;
  for (const TRecord& r : records)
    if (const R* p = std::get_if<R>(&r)) out.push_back(*p);
  return out;
}

}  // namespace rulertest

// gtest printing of records, so that a failing comparison shows them.
namespace vcl::recording {
void PrintTo(const TLineRecord& record, std::ostream* os);
void PrintTo(const TTextRecord& record, std::ostream* os);
void PrintTo(const TRectRecord& record, std::ostream* os);
void PrintTo(const TFrameRecord& record, std::ostream* os);
void PrintTo(const TJobRecord& record, std::ostream* os);
}  // namespace vcl::recording

namespace rulertest {

// The form of one test, whose paint context holds the test's screen and
// printer (the application's are left alone), and the message box, which is
// put back when the test ends.
class RulerTest : public ::testing::Test {
 public:
  RulerTest();
  ~RulerTest() override;

  // A ruler owned by the form; the log is cleared after its construction.
  template <class R>
  R& Make() {
    auto* ruler = new R(&Form);
    Log.Clear();
    Paints = 0;
    return *ruler;
  }

  // Gives the form a recording printer with these capabilities.
  void UsePrinter(const vcl::TPrinterCaps& caps);
  // The form's printer.
  vcl::TPrinter& Printer() { return *FPrinter; }
  // The form's screen: 1920 pixels wide at 96 pixels per inch until changed.
  void SetScreenWidth(int width);
  void SetScreenPixelsPerInch(int ppi);

  vcl::recording::TRecordLog Log;
  vcl::TForm Form;
  int Paints = 0;
  std::vector<std::string> Messages;

 private:
  void UpdateContext();

  std::unique_ptr<vcl::TPrinter> FPrinter;
  vcl::TScreen FScreen{1920, 1080, 96};
  vcl::TShowMessageHandler FSavedHandler;
};

}  // namespace rulertest
