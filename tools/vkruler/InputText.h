// Reading what a command takes, a trace script or a form, from a file or from
// standard input ("-"), within a bound.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

namespace vkruler {

// The input could not be opened or read: which, and errno's reason.
struct TInputFailure {
  bool Opening = false;  // false: reading
  int Error = 0;
};

// The text of `path`, or of standard input for "-", up to one byte beyond
// `limit`: enough to tell a text that is too large, or one without end such
// as /dev/zero, without reading it all. Raises TInputFailure.
inline std::string ReadInputText(const std::string& path, std::size_t limit) {
  const bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) throw TInputFailure{true, errno};
  std::string text;
  char buf[65536];
  std::size_t n;
  while (text.size() <= limit && (n = std::fread(buf, 1, sizeof buf, file)) > 0)
    text.append(buf, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (!standardInput) std::fclose(file);
  if (failed) throw TInputFailure{false, error};
  return text;
}

}  // namespace vkruler
