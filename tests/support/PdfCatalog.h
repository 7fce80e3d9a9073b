// The catalog a PDF reader uses: the one the last trailer names, found
// through the last cross-reference table, as an incremental update leaves it.
#pragma once

#include <filesystem>
#include <regex>
#include <string>

#include "support/ProcessRun.h"

namespace testsupport {

// The catalog dictionary's text, or empty when the file does not lead to one.
inline std::string PdfCatalog(const std::filesystem::path& pdf) {
  const std::string text = ReadFile(pdf);
  std::smatch m;
  const std::size_t startxref = text.rfind("startxref");
  const std::size_t trailer = text.rfind("trailer");
  if (startxref == std::string::npos || trailer == std::string::npos) return {};
  const std::string end = text.substr(trailer);
  if (!std::regex_search(end, m, std::regex(R"(/Root (\d+) 0 R[\s\S]*startxref\s+(\d+))")))
    return {};
  const std::string root = m[1];
  const std::size_t xref = std::stoul(m[2]);
  if (text.compare(xref, 4, "xref") != 0) return {};
  // Each subsection: its first object number and count, then 20-byte entries.
  std::size_t at = xref + 4;
  std::smatch head;
  const std::regex subsection(R"(^\s*(\d+) (\d+)\s*\n)");
  for (std::string rest = text.substr(at);
       std::regex_search(rest, head, subsection, std::regex_constants::match_continuous);
       rest = text.substr(at)) {
    const std::size_t first = std::stoul(head[1]), count = std::stoul(head[2]);
    at += head.length(0);
    const std::size_t n = std::stoul(root);
    if (n >= first && n < first + count) {
      const std::size_t offset = std::stoul(text.substr(at + (n - first) * 20, 10));
      const std::string object = root + " 0 obj";
      if (text.compare(offset, object.size(), object) != 0) return {};
      const std::size_t close = text.find("endobj", offset);
      return text.substr(offset + object.size(), close - offset - object.size());
    }
    at += count * 20;
  }
  return {};
}

}  // namespace testsupport
