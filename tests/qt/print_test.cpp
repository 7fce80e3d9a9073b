// Printing a ruler widget through a QPrinter (a PDF file here, read back by
// poppler): at true size, at its offset, and a print run that cannot start
// reported, with nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPrinter>
#include <QRegularExpression>

#include <filesystem>
#include <map>

#include "support/ProcessRun.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

namespace {

namespace fs = std::filesystem;

// The words of page 1 of `pdf` with the left and top of each, in points.
std::multimap<std::string, std::pair<double, double>> Words(const fs::path& pdf) {
  const auto run = testsupport::RunProcess("pdftotext", {"-bbox", pdf.string(), "-"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::multimap<std::string, std::pair<double, double>> words;
  const QRegularExpression word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  auto matches = word.globalMatch(QString::fromStdString(run.Out));
  while (matches.hasNext()) {
    const auto m = matches.next();
    words.emplace(m.captured(3).toStdString(),
                  std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return words;
}

// A millimetre ruler prints as long as it is on the screen: its centimetre
// labels are 10 mm apart on paper (exactly: 600 dpi puts a tick every 118
// dots, 9.99 mm a centimetre), the first 1 cm from the ruler's start, which
// lies at the offset inside the printable area.
TEST(QtPrint, MillimetreRulerAtTrueSize) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "VkHRuler" : "VkVRuler");
    const fs::path pdf =
        fs::temp_directory_path() / ("vkrulers-qt-print-" + std::to_string(getpid()) + ".pdf");
    std::unique_ptr<VkRuler> ruler;
    if (horizontal)
      ruler = std::make_unique<VkHRuler>();
    else
      ruler = std::make_unique<VkVRuler>();
    ruler->setLengthUnits(VkRuler::luActualMM);
    // From the top down, as the horizontal one runs from the left.
    ruler->setProperty("bottomToTop", false);
    ruler->setShowBorder(false);
    ruler->resize(horizontal ? 500 : 40, horizontal ? 40 : 500);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QString error;
    ASSERT_TRUE(ruler->print(printer, 0.5, 1.0, &error)) << error.toStdString();
    const auto words = Words(pdf);
    if (!getenv("KEEP")) fs::remove(pdf);
    constexpr double kPointsPerMm = 72 / 25.4;
    // The ruler's start: 10 mm of margin and the offset, in points.
    const double start = horizontal ? (10 + 12.7) * kPointsPerMm : (10 + 25.4) * kPointsPerMm;
    std::vector<double> along;
    for (int cm = 1; cm <= 9; ++cm) {
      const auto it = words.find(std::to_string(cm));
      ASSERT_NE(it, words.end()) << "no label " << cm;
      along.push_back(horizontal ? it->second.first : it->second.second);
    }
    for (std::size_t i = 1; i < along.size(); ++i)
      EXPECT_NEAR(along[i] - along[i - 1], 10 * kPointsPerMm, 0.3)
          << "between " << i << " and " << i + 1;
    // A label stands beside its tick, 1 cm from the ruler's start: just
    // after it on the horizontal ruler, just above it on the vertical one.
    if (horizontal)
      EXPECT_NEAR(along[0] - start, 10 * kPointsPerMm, 2.5);
    else
      EXPECT_NEAR(along[0] - start, 10 * kPointsPerMm - 9, 2.5);
  }
}

// A print run that cannot start, offsets that are no place, and a ruler off
// the page are refused with the reason, and nothing is written.
TEST(QtPrint, RefusalsAreReportedAndWriteNothing) {
  VkHRuler ruler;
  ruler.resize(300, 33);
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName("/nonexistent-vkrulers-dir/out.pdf");
  QString error;
  EXPECT_FALSE(ruler.print(printer, 0, 0, &error));
  EXPECT_TRUE(error.contains("/nonexistent-vkrulers-dir/out.pdf")) << error.toStdString();
  EXPECT_FALSE(fs::exists("/nonexistent-vkrulers-dir/out.pdf"));
  EXPECT_FALSE(ruler.print(printer, std::nan(""), 0, &error));

  // A ruler that would not land whole on the page prints nothing.
  const fs::path pdf =
      fs::temp_directory_path() / ("vkrulers-qt-offpage-" + std::to_string(getpid()) + ".pdf");
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  error.clear();
  EXPECT_FALSE(ruler.print(printer, 7.5, 0, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
