/*
 * Reads rulers back as plain data that tests can compare: property maps, pixel arrays and lists of
 * message texts. Pictures come either from a widget in this process or from a separate run of the
 * command-line program through a temporary PNG, both as TPixels. Message capture goes through
 * file-level pointers, because a Qt message handler is a plain function without an object.
 */
#include "QtTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMetaProperty>

#include <filesystem>

#include "support/ProcessRun.h"

namespace qttest {
namespace {
std::vector<QString>* gMessages = nullptr;
QtMessageHandler gPrevious = nullptr;

// Warnings and criticals are kept and go no further; other types pass on to the handler installed
// before.
void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (gMessages && (type == QtWarningMsg || type == QtCriticalMsg)) {
    gMessages->push_back(text);
    return;
  }
  if (gPrevious) gPrevious(type, context, text);
}
}  // namespace

std::map<std::string, QVariant> RulerValues(const QObject& object) {
  std::map<std::string, QVariant> values;
  const QMetaObject* meta = object.metaObject();
  // Meta-object indices count inherited properties first, so starting at QWidget's count skips its
  // own.
  for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
    values[meta->property(i).name()] = meta->property(i).read(&object);
  return values;
}

testsupport::TPixels Picture(QWidget& widget) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  testsupport::TPixels pixels;
  pixels.Width = image.width();
  pixels.Height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Format_RGB32 holds 0xFF in the top byte; the mask drops it, so 0xFF202020 becomes 0x202020.
    for (int x = 0; x < image.width(); ++x) pixels.Values.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

testsupport::TPixels Rendered(bool horizontal, const std::vector<std::string>& sets,
                              int screenPpi) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at once from sharing a file.
  const fs::path png =
      fs::temp_directory_path() / ("vkrulers-qt-" + std::to_string(getpid()) + ".png");
  std::vector<std::string> args = {"render", "--new", horizontal ? "THRuler" : "TVRuler"};
  for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
  args.insert(args.end(), {"--screen-ppi", std::to_string(screenPpi), "-o", png.string()});
  const auto run = testsupport::RunProcess(VKRULER_EXE, args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::optional<testsupport::TPixels> pixels = testsupport::ReadPng(png);
  std::error_code ignored;
  // With an error code, a file that was never written does not throw here.
  fs::remove(png, ignored);
  EXPECT_TRUE(pixels);
  return pixels ? *pixels : testsupport::TPixels{};
}

TWarnings::TWarnings() {
  static std::vector<QString> messages;
  messages.clear();
  gMessages = &messages;
  gPrevious = qInstallMessageHandler(Record);
}

TWarnings::~TWarnings() {
  qInstallMessageHandler(gPrevious);
  gMessages = nullptr;
}

const std::vector<QString>& TWarnings::Messages() const {
  return *gMessages;
}

void TWarnings::Clear() {
  gMessages->clear();
}

}  // namespace qttest
