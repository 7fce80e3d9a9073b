// The words of a trace script's lines and the values they hold: blanks, double
// quotes and comments, and each parameter of a command read by its type with
// the property grammar.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Properties.h"

namespace vkruler::trace {

// A line that is not a good command; the run stops there.
class EBadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The words of one line, comments left out. Raises EBadInput for a quoting
// error or a word that is not UTF-8.
std::vector<std::string> SplitWords(std::string_view line);

// Argument types of the commands, described as properties so that they read
// with the property grammar.
struct TArgs {
  vcl::TPropInfo Int;
  vcl::TPropInfo Real;
  vcl::TPropInfo Bool;
  vcl::TPropInfo Color;
  vcl::TPropInfo Bevel;
};
const TArgs& Args();

// A parameter of a command: its name in the usage text and its type. A
// parameter without a type is a word the command reads itself.
struct TParam {
  std::string_view Name;
  const vcl::TPropInfo* Type;
};

// The command as its usage text shows it: `head` and the parameters' names.
std::string Usage(std::string_view head, std::span<const TParam> params);

// Checks that `words` holds `skip` words and then one for each of `params`;
// `usage` is the command as the message shows it.
void CheckCount(const std::vector<std::string>& words, std::size_t skip,
                std::span<const TParam> params, const std::string& usage);

// `word` read as a value of `type`; `name` is what the message calls it.
vcl::TPropValue ReadValue(const vcl::TPropInfo& type, std::string_view word, std::string_view name);

// The values of the typed parameters, read from the words after the first `skip`.
std::vector<vcl::TPropValue> ReadValues(const std::vector<std::string>& words, std::size_t skip,
                                        std::span<const TParam> params);

}  // namespace vkruler::trace
