#include "PdfViewerPreferences.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "vcl/Exceptions.h"

namespace vcl::cairo::detail {
namespace {

[[noreturn]] void Unreadable(const std::string& what) {
  throw EPrinter("cannot mark the PDF document to print unscaled: " + what);
}

std::optional<std::uint64_t> NumberAt(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) ++at;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  at = static_cast<std::size_t>(end - text.data());
  return value;
}

// The dictionary that starts at or after `from` and ends with its own ">>",
// nested dictionaries counted; strings and streams do not occur in the
// objects read here.
std::string_view Dictionary(std::string_view text, std::size_t from) {
  const std::size_t open = text.find("<<", from);
  if (open == std::string_view::npos) return {};
  int depth = 0;
  for (std::size_t i = open; i + 1 < text.size(); ++i) {
    if (text[i] == '<' && text[i + 1] == '<') {
      ++depth;
      ++i;
    } else if (text[i] == '>' && text[i + 1] == '>') {
      if (--depth == 0) return text.substr(open, i + 2 - open);
      ++i;
    }
  }
  return {};
}

// `dictionary` with `entry` added before its closing ">>".
std::string WithEntry(std::string_view dictionary, std::string_view entry) {
  std::string result(dictionary.substr(0, dictionary.size() - 2));
  result.append(" ").append(entry).append(" >>");
  return result;
}

// The value of `/key N G R` in `dictionary`: the object number N and G.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Reference(std::string_view dictionary,
                                                                 std::string_view key) {
  std::size_t at = dictionary.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  at += key.size();
  const std::optional<std::uint64_t> number = NumberAt(dictionary, at);
  const std::optional<std::uint64_t> generation = NumberAt(dictionary, at);
  if (!number || !generation) return std::nullopt;
  return std::pair{*number, *generation};
}

}  // namespace

void TPdfTail::Add(std::string_view bytes) {
  FLength += bytes.size();
  if (bytes.size() >= kKept) {
    FText.assign(bytes.substr(bytes.size() - kKept));
    return;
  }
  FText.append(bytes);
  // Trimmed in halves, so that each byte is moved a bounded number of times.
  if (FText.size() > 2 * kKept) FText.erase(0, FText.size() - kKept);
}

std::string PrintScalingNoneUpdate(const TPdfTail& tail) {
  const std::string_view text = tail.Text();
  const std::uint64_t start = tail.Length() - text.size();  // of `text` in the document

  // The last cross-reference table and its trailer.
  const std::size_t startxref = text.rfind("startxref");
  const std::size_t trailerAt = text.rfind("trailer", startxref);
  if (startxref == std::string_view::npos || trailerAt == std::string_view::npos) {
    Unreadable("it ends in no trailer");
  }
  std::size_t at = startxref + 9;
  const std::optional<std::uint64_t> previous = NumberAt(text, at);
  const std::string_view trailer = Dictionary(text, trailerAt);
  const auto root = Reference(trailer, "/Root");
  if (!previous || trailer.empty() || !root) Unreadable("its trailer names no catalog");

  // The catalog, where the cross-reference table says it is.
  const std::size_t xref = text.rfind("xref", trailerAt);
  if (xref == std::string_view::npos) Unreadable("it has no cross-reference table");
  std::optional<std::uint64_t> offset;
  for (at = xref + 4; !offset;) {
    const std::optional<std::uint64_t> first = NumberAt(text, at);
    const std::optional<std::uint64_t> count = NumberAt(text, at);
    if (!first || !count) break;
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ' ')) ++at;
    if (root->first >= *first && root->first < *first + *count) {
      std::size_t entry = at + static_cast<std::size_t>(root->first - *first) * 20;
      offset = NumberAt(text, entry);
    }
    at += static_cast<std::size_t>(*count) * 20;
  }
  if (!offset || *offset < start || *offset >= tail.Length()) {
    Unreadable("its catalog is not among the last bytes written");
  }
  const std::string_view catalog = Dictionary(text, static_cast<std::size_t>(*offset - start));
  if (catalog.find("/Catalog") == std::string_view::npos) Unreadable("its catalog is not there");

  // The catalog again under its own number, then a table of that one object.
  std::string update = "\n";
  const std::uint64_t objectAt = tail.Length() + update.size();
  update += std::to_string(root->first) + " " + std::to_string(root->second) + " obj\n" +
            (catalog.find("/ViewerPreferences") == std::string_view::npos
                 ? WithEntry(catalog, "/ViewerPreferences << /PrintScaling /None >>")
                 : std::string(catalog)) +
            "\nendobj\n";
  const std::uint64_t tableAt = tail.Length() + update.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010llu %05llu n \n",
                static_cast<unsigned long long>(objectAt),
                static_cast<unsigned long long>(root->second));
  update += "xref\n" + std::to_string(root->first) + " 1\n" + entry;
  update += "trailer\n" + WithEntry(trailer, "/Prev " + std::to_string(*previous)) + "\n";
  update += "startxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
  return update;
}

}  // namespace vcl::cairo::detail
