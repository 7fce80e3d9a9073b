// Printing preferences a PDF viewer reads: a printed page is at true scale, so
// the document asks the viewer's print dialog to scale nothing ("fit to page"
// would shrink it). Cairo writes no viewer preferences; they are added as an
// incremental update appended to the finished document, which replaces its
// catalog with one that has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl::cairo::detail {

// The end of a document being written, and how long it is, for the update.
class TPdfTail {
 public:
  // The most of the document's end kept: its catalog, cross-reference table
  // and trailer lie there.
  static constexpr std::size_t kKept = std::size_t{1} << 20;

  void Add(std::string_view bytes);
  std::uint64_t Length() const { return FLength; }
  std::string_view Text() const { return FText; }

 private:
  std::string FText;
  std::uint64_t FLength = 0;
};

// The bytes to append to the finished document whose end is `tail`, so that
// its catalog holds /ViewerPreferences << /PrintScaling /None >>. Raises
// EPrinter for a document whose catalog or trailer it cannot find.
std::string PrintScalingNoneUpdate(const TPdfTail& tail);

}  // namespace vcl::cairo::detail
