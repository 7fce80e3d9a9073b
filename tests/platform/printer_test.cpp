/*
 * Drives TPrinter with recording drivers and a failing one, and checks the job states: BeginDoc
 * opens a job, EndDoc or Abort closes it, and a BeginDoc or EndDoc out of order raises EPrinter.
 * Job events and drawing go into the same log, from which Jobs() picks the events. The last tests
 * cover device capabilities and the printer shared by the whole application, which SetPrinter
 * exchanges.
 */
#include <gtest/gtest.h>

#include <functional>

#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/backends/Recording.h"

namespace vcl {
namespace {

using recording::TJobEvent;
using recording::TJobRecord;
using recording::TRecordingPrinter;
using recording::TRecordLog;

// Keeps the order of the log and passes over records of other kinds, such as lines.
std::vector<TJobEvent> Jobs(const TRecordLog& log) {
  std::vector<TJobEvent> events;
  for (const auto& r : log.Records) {
    if (const auto* job = std::get_if<TJobRecord>(&r)) events.push_back(job->Event);
  }
  return events;
}

TEST(Printer, JobErrorsLeaveTheJobStateAsItWas) {
  const struct {
    const char* name;
    std::function<void(TPrinter&)> steps;
    const char* error;
    bool printingAfter;
    std::vector<TJobEvent> jobs;
  } cases[] = {
      {"EndDoc without a job",
       [](TPrinter& p) { p.EndDoc(); },
       "Printer is not currently printing",
       false,
       {}},
      {"BeginDoc twice",
       [](TPrinter& p) {
         p.BeginDoc();
         // Raises, and the job opened above stays open; no second Begin is logged.
         p.BeginDoc();
       },
       "Printing in progress",
       true,
       {TJobEvent::Begin}},
      {"EndDoc after the job ended",
       [](TPrinter& p) {
         p.BeginDoc();
         p.EndDoc();
         p.EndDoc();
       },
       "Printer is not currently printing",
       false,
       {TJobEvent::Begin, TJobEvent::End}},
  };
  for (const auto& c : cases) {
    TRecordLog log;
    // A fresh printer per case, so an open job cannot carry over into the next.
    TPrinter printer(std::make_unique<TRecordingPrinter>(&log));
    try {
      c.steps(printer);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EPrinter& e) {
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
    EXPECT_EQ(printer.Printing(), c.printingAfter) << c.name;
    EXPECT_EQ(Jobs(log), c.jobs) << c.name;
  }
}

TEST(Printer, AbortAbandonsAnOpenJobOnly) {
  TRecordLog log;
  TPrinter printer(std::make_unique<TRecordingPrinter>(&log));
  // No job is open, so this does nothing and logs nothing: the events start with Begin.
  printer.Abort();
  printer.BeginDoc();
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  printer.BeginDoc();
  printer.EndDoc();
  EXPECT_EQ(Jobs(log),
            (std::vector{TJobEvent::Begin, TJobEvent::Abort, TJobEvent::Begin, TJobEvent::End}));
}

// A driver whose job cannot start or finish.
class TFailingBackend : public TRecordingPrinter {
 public:
  using TRecordingPrinter::TRecordingPrinter;
  bool FailStart = true;
  // Does not call the base class, so a successful start writes no record and the test below can
  // pass a null log.
  void StartJob() override {
    if (FailStart) throw EPrinter("printer offline");
  }
  void FinishJob() override { throw EPrinter("paper jam"); }
};

TEST(Printer, FailingDriverLeavesNoJobOpen) {
  auto backend = std::make_unique<TFailingBackend>(nullptr);
  // Taken before the move; it stays valid as long as the printer keeps the driver.
  TFailingBackend* driver = backend.get();
  TPrinter printer(std::move(backend));
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());
  driver->FailStart = false;
  printer.BeginDoc();
  // The error comes out, but the job counts as closed; otherwise the next BeginDoc would raise as
  // a second one.
  EXPECT_THROW(printer.EndDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());
  printer.BeginDoc();  // the next job can start
  EXPECT_TRUE(printer.Printing());
}

TEST(Printer, WithoutDriverEveryQueryRaises) {
  TPrinter none(nullptr);
  // A null handle is what makes GetDeviceCaps raise on the next line; Printing and Canvas still
  // work without a driver.
  EXPECT_EQ(none.Handle(), nullptr);
  EXPECT_THROW(GetDeviceCaps(nullptr, HORZRES), EPrinter);
  EXPECT_THROW(none.PageWidth(), EPrinter);
  EXPECT_THROW(none.BeginDoc(), EPrinter);
  EXPECT_THROW(none.Backend(), EPrinter);
  EXPECT_FALSE(none.Printing());
  none.Canvas().LineTo(1, 1);  // a canvas without a device draws nothing
}

TEST(Printer, CapsAndCanvasOfTheRecordingDriver) {
  TRecordLog log;
  // Six different values, so that a mixed-up pair would show, the two resolutions included.
  TPrinterCaps caps{4800, 6000, 203, 254, 600, 300};
  TPrinter printer(std::make_unique<TRecordingPrinter>(&log, caps));
  const struct {
    int index, value;
  } cases[] = {{HORZRES, 4800},   {VERTRES, 6000},   {HORZSIZE, 203}, {VERTSIZE, 254},
               {LOGPIXELSX, 600}, {LOGPIXELSY, 300}, {12, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GetDeviceCaps(printer.Handle(), c.index), c.value) << c.index;
  EXPECT_EQ(printer.PageWidth(), 4800);
  EXPECT_EQ(printer.PageHeight(), 6000);
  EXPECT_EQ(&printer.Canvas(), &printer.Canvas());
  // The canvas measures at LOGPIXELSY, read at the moment of measuring.
  EXPECT_EQ(printer.Canvas().PixelsPerInch(), 300);
  // With the default capabilities the same canvas measures as at 600 dots per inch: 8 points give
  // em 67, so "100" is 3 * 34 = 102 wide and 83 high.
  static_cast<TRecordingPrinter&>(printer.Backend()).SetCaps(TPrinterCaps{});
  EXPECT_EQ(printer.Canvas().TextExtent("100"), (TTextExtent{102, 83}));
  printer.Canvas().LineTo(5, 0);  // recorded with no job open
  ASSERT_EQ(log.Records.size(), 1u);
  EXPECT_EQ(std::get<recording::TLineRecord>(log.Records[0]).Canvas, "printer");
}

TEST(Printer, ApplicationPrinterDefaultsToA4At600DpiAndCanBeReplaced) {
  EXPECT_EQ(Printer().PageWidth(), 4960);
  EXPECT_EQ(GetDeviceCaps(Printer().Handle(), VERTSIZE), 297);
  EXPECT_EQ(GetDeviceCaps(Printer().Handle(), LOGPIXELSX), 600);
  // It measures text at its own resolution, as a printer that prints does.
  EXPECT_EQ(Printer().Canvas().TextExtent("100"), (TTextExtent{102, 83}));
  Printer().BeginDoc();
  Printer().Canvas().LineTo(5, 0);
  Printer().EndDoc();
  // Declared before the pointers that come to hold the printer writing to it, so it is destroyed
  // after them.
  TRecordLog log;
  auto previous = SetPrinter(std::make_unique<TPrinter>(std::make_unique<TRecordingPrinter>(&log)));
  Printer().BeginDoc();
  EXPECT_EQ(Jobs(log), (std::vector{TJobEvent::Begin}));
  // Hands the recording printer back with its job still open: the job belongs to the printer
  // object and not to the application.
  auto mine = SetPrinter(std::move(previous));
  EXPECT_TRUE(mine->Printing());
  EXPECT_FALSE(Printer().Printing());
  SetPrinter(nullptr);  // none puts back a printer that draws nothing
  EXPECT_EQ(Printer().PageHeight(), 7016);
}

}  // namespace
}  // namespace vcl
