/*
 * Splits a script line into words and converts words to typed values. SplitWords comes first;
 * CheckCount then compares the number of words with a command's parameters, and ReadValues relies
 * on that check when it indexes the words. Mistakes found on the way are raised as EBadInput, with
 * a usage text where the count is wrong. The parameter types come from one shared table, Args.
 */
#include "TraceLexer.h"

#include <cstdint>
#include <utility>

#include "vcl/Bevel.h"
#include "vcl/Exceptions.h"
#include "vcl/PropertyText.h"
#include "vcl/Utf8.h"

namespace vkruler::trace {
namespace {

using vcl::QuotedText;
using vcl::TPropInfo;
using vcl::TPropKind;

// The carriage return is included because Execute cuts lines at the newline alone, so a line
// ending in CR LF still has one at its end.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Integers get the full 32-bit range, since the handlers narrow some of them to int.
TPropInfo Arg(std::string_view name, TPropKind kind, const vcl::TEnumInfo* info = nullptr) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.MinValue = INT32_MIN;
  p.MaxValue = INT32_MAX;
  p.Enum = info;
  return p;
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Tested after the blanks are skipped, so trailing blanks make no extra word.
    if (i == line.size()) break;
    // A quoted word may be empty and may begin with '#': it is stored without the comment test
    // further down.
    if (line[i] == '"') {
      std::string word;
      bool closed = false;
      for (++i; i < line.size();) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes just a double quote or another backslash. Before other characters it
        // stays, so "a\b" keeps all three characters, while "a\"b" becomes a"b.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) throw EBadInput("a quoted word has no closing double quote");
      if (i < line.size() && !IsBlank(line[i])) {
        throw EBadInput(
            "a closing double quote must be followed by a blank or the end of the line");
      }
      words.push_back(std::move(word));
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    // In `owner #FF0000 # red` the second word is kept as a colour, and the lone '#' then ends the
    // line.
    const std::string_view word = line.substr(i, end - i);
    // A comment: a '#' that begins the line, or a word that begins with '#'
    // and is not a #RRGGBB colour.
    if (word.front() == '#' && (words.empty() || !vcl::IsHexColorText(word))) break;
    if (word.find('"') != std::string_view::npos) {
      throw EBadInput("a double quote may only begin a word" +
                      (vcl::IsUtf8(word) ? ": " + QuotedText(word) : std::string()));
    }
    words.emplace_back(word);
    i = end;
  }
  // Checked after splitting, which is sound because blanks, quotes and backslashes are ASCII and
  // do not occur inside a multi-byte UTF-8 character. Comments are not checked, as they never
  // become words.
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (!vcl::IsUtf8(words[k])) {
      // The word itself is left out: its bytes would not be text either.
      throw EBadInput("word " + std::to_string(k + 1) + " is not valid UTF-8 text");
    }
  }
  return words;
}

// Built once and kept, because the command tables store pointers to these members.
const TArgs& Args() {
  static const TArgs args{
      Arg("an integer", TPropKind::Integer),
      Arg("a real", TPropKind::Real),
      Arg("a boolean", TPropKind::Boolean),
      Arg("a colour", TPropKind::Color),
      Arg("a bevel cut", TPropKind::Enumeration, &vcl::TBevelCutInfo),
  };
  return args;
}

std::string Usage(std::string_view head, std::span<const TParam> params) {
  std::string usage(head);
  for (const TParam& p : params) usage.append(" ").append(p.Name);
  return usage;
}

void CheckCount(const std::vector<std::string>& words, std::size_t skip,
                std::span<const TParam> params, const std::string& usage) {
  // Needs at least `skip` words, or this unsigned subtraction wraps round.
  const std::size_t given = words.size() - skip;
  if (given < params.size()) {
    // With `given` words present, params[given] is the first one left without a word.
    throw EBadInput(std::string(params[given].Name) + " is missing (usage: " + usage + ")");
  }
  if (given > params.size()) {
    throw EBadInput("too many words: " + QuotedText(words[skip + params.size()]) +
                    " is one more than the command takes (usage: " + usage + ")");
  }
}

vcl::TPropValue ReadValue(const TPropInfo& type, std::string_view word, std::string_view name) {
  try {
    return vcl::PropValueFromText(type, word, name);
  } catch (const vcl::EConvertError& e) {
    // Execute reports EBadInput with its line number, so a failed conversion is turned into one
    // here.
    throw EBadInput(e.what());
  }
}

std::vector<vcl::TPropValue> ReadValues(const std::vector<std::string>& words, std::size_t skip,
                                        std::span<const TParam> params) {
  std::vector<vcl::TPropValue> values;
  for (std::size_t k = 0; k < params.size(); ++k) {
    // Untyped parameters add nothing, so positions in the result count typed parameters only.
    if (params[k].Type)
      values.push_back(ReadValue(*params[k].Type, words[skip + k], params[k].Name));
  }
  return values;
}

}  // namespace vkruler::trace
