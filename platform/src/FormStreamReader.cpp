// Reading form files: each line is checked and parsed as it comes, every name
// and value is resolved against the property tables at once, and only a file
// without fault is built, the form first, then its components in file order,
// each object's properties assigned in the order of its class's table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "FormStreamPrivate.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Color.h"
#include "vcl/FormStream.h"
#include "vcl/NumberText.h"
#include "vcl/PropertyText.h"

namespace vcl {

EReadError::EReadError(std::string file, int line, int column, const std::string& reason)
    : Exception(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason),
      FFile(std::move(file)),
      FLine(line),
      FColumn(column),
      FReason(reason) {}

// For faults that belong to the file as a whole and have no position, such as a size over the
// limit or a failed open.
EReadError::EReadError(std::string file, const std::string& reason)
    : Exception(file + ": " + reason), FFile(std::move(file)), FReason(reason) {}

namespace formstream {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Both numbers count from 1 in what a message shows, and Column counts characters, not bytes (see
// TReader::Column).
struct TPos {
  int Line = 0;
  int Column = 0;
};

// One property assignment of an object, resolved against its tables.
struct TAssignment {
  // One index for each segment of the dotted name, compared lexicographically in Build: {2, 0}
  // goes before {2, 1}, and both go before {3}. Placement properties have a negative first index
  // and so sort ahead of the rest.
  std::vector<int> Order;              // where the property stands in the tables
  std::vector<const TPropInfo*> Path;  // Object entries down to the property
  std::string Name;                    // the dotted name as written
  TPropValue Value;
  TPos At;
};

// What Parse has learnt of one object, enough for Build to make it without looking at the text
// again. Prototype points into the scratch form and dangles once Read has dropped that form, so it
// may be used during Parse only.
struct TObjectPlan {
  const TComponentClass* Class = nullptr;  // null for the form
  std::string ClassName;
  std::string Name;
  TPos At;
  std::span<const TPropInfo> Table;
  const TPersistent* Prototype = nullptr;  // answers for the sub-objects' tables
  std::vector<TAssignment> Assignments;
  std::map<std::string, int, std::less<>> Given;  // dotted name → line
};

// A value as written: a word (number, name, `$` colour) or a string.
struct TToken {
  bool IsString = false;
  std::string Text;   // the word, or the string's bytes
  // For a string this is the source text with its quotes and # codes, not the decoded bytes, so a
  // message shows what the file holds.
  std::string Shown;  // how a message quotes it
  std::size_t Offset = 0;
};

std::string Describe(const TObjectPlan& plan) {
  return vcl::Describe(plan.Name, plan.ClassName);
}

// Wider than any single kind of value on purpose: a faulty word such as 1.2.3 is taken whole, and
// Convert then refuses it as one value instead of complaining of stray text after 1.2.
bool IsWordChar(char c) {
  return IsIdentChar(c) || c == '.' || c == '+' || c == '-' || c == '$';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Sign, digits, an optional fraction, an optional exponent.
bool IsRealText(std::string_view s) {
  // Checked ahead of std::from_chars, which also takes words such as "infinity" and stops quietly
  // at the first character it can't use.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // The digits on both sides of the point are counted together, so "5." and ".5" pass while "."
  // and "+" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    // An exponent needs a digit of its own: "1e" and "1e+" are refused.
    if (i == first) return false;
  }
  return i == s.size();
}

// Checks the shape only, an optional sign and at least one digit. The range is left to
// TReader::Integer.
bool IsIntegerText(std::string_view s) {
  std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
  }
  return true;
}

// std::from_chars takes a leading minus but not a plus. Call this only after the text has passed
// IsRealText or IsIntegerText: "+-5" would otherwise turn into a valid "-5".
std::string_view WithoutPlus(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  return s;
}

// Worded to follow "takes" in the message for a string given to a property of another kind.
std::string KindName(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TPropKind::Real:
      return "a real";
    case TPropKind::Integer:
      return "an integer";
    case TPropKind::Boolean:
      return "True or False";
    case TPropKind::Enumeration:
      return prop.Enum ? "a value of " + std::string(prop.Enum->TypeName) : "an enumeration";
    case TPropKind::Color:
      return "a colour";
    case TPropKind::String:
      return "a string";
    case TPropKind::Object:
      break;
  }
  return "attributes";
}

// Reads one text, once. Parse fills FPlans and throws at the first fault, then Build turns the
// plans into objects. The reader keeps views into the text, which has to outlive it.
class TReader {
 public:
  TReader(std::string_view text, std::string_view file) : FText(text), FFile(file) {}

  std::unique_ptr<TForm> Read() {
    if (FText.size() > kMaxFormFileSize) {
      throw EReadError(FFile, "the file is larger than " + IntToStr(kMaxFormFileSize) + " bytes");
    }
    FScratch = std::make_unique<TScratch>();
    Parse();
    // The tables are static, so the plans outlive the prototypes they were read from.
    FScratch.reset();
    return Build();
  }

 private:
  struct TScratch {
    TScratch() { Form->BeginUpdate(); }
    // Declared ahead of Form so that it is made before it and destroyed after it: messages shown
    // by the prototypes' constructors and destructors on this thread are silenced too.
    TQuietMessages Quiet;
    // In an update scope that never ends: a prototype is never painted.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>();
    std::map<std::string, TComponent*, std::less<>> Prototypes;  // owned by Form
  };

  // ---- lines ----

  void Parse() {
    // The mark is skipped before the first line is cut, so column 1 is the first character after
    // it.
    std::size_t begin = FText.starts_with(kBom) ? kBom.size() : 0;
    TPos eof;
    // An empty text still runs through once, as one empty line, and then fails below for holding
    // no form. A newline at the very end starts no further line, but the end of the file is then
    // reported at column 1 of the line after it.
    for (int lineNo = 1;; ++lineNo) {
      const std::size_t nl = FText.find('\n', begin);
      const std::size_t end = nl == std::string_view::npos ? FText.size() : nl;
      FLine = FText.substr(begin, end - begin);
      // Takes off the CR of a CR LF ending before CheckLine sees it. A CR anywhere else in the
      // line is refused as a control character.
      if (FLine.ends_with('\r')) FLine.remove_suffix(1);
      FLineNo = lineNo;
      FPos = 0;
      CheckLine();
      Statement();
      if (nl == std::string_view::npos) {
        eof = {lineNo, Column(FLine.size())};
        break;
      }
      begin = nl + 1;
      if (begin == FText.size()) {
        eof = {lineNo + 1, 1};
        break;
      }
    }
    if (FPlans.empty()) throw Error(eof, "the file holds no form: expected 'object'");
    // FOpen.back() is the innermost open object, so the message names the one whose 'end' is
    // looked for first.
    if (!FOpen.empty()) {
      const TObjectPlan& open = FPlans[FOpen.back()];
      throw Error(eof, "the file ends inside " + Describe(open) + " of line " +
                           IntToStr(open.At.Line) + ": 'end' is missing");
    }
  }

  // Text, well-formed UTF-8 without control characters, and not too long.
  void CheckLine() {
    // Only the permitted length is scanned, and the length is judged afterwards: a bad byte within
    // the limit is reported in preference to the line being too long, and a huge line costs no
    // full scan.
    const std::size_t checked = std::min(FLine.size(), kMaxFormLineLength);
    for (std::size_t i = 0; i < checked;) {
      const std::size_t n = Utf8SequenceLength(FLine, i);
      const auto byte = static_cast<unsigned char>(FLine[i]);
      if (n == 0) Fail(i, "invalid UTF-8 byte " + Hex(byte) + ": this is not a text file");
      // Only single bytes are tested here. The bytes of a longer sequence have already been judged
      // together by Utf8SequenceLength.
      if (n == 1 && !IsTextByte(byte)) {
        Fail(i, "control character " + Hex(byte) + " is not allowed in a form file");
      }
      i += n;
    }
    if (FLine.size() > kMaxFormLineLength) {
      Fail(kMaxFormLineLength,
           "the line is longer than " + IntToStr(kMaxFormLineLength) + " bytes");
    }
  }

  static std::string Hex(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The high half of the byte gives the first digit and the low half the second: 27 is 1 and 11,
    // hence "0x1B".
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
  }

  // Turns a byte offset in the current line into a column by counting the bytes that are not UTF-8
  // continuation bytes (10xxxxxx). With "é=" the '=' is at offset 2, but only the first byte of é
  // counts, so its column is 2. A tab counts as one column, and an offset past the end stops at
  // the end.
  int Column(std::size_t offset) const {
    int column = 1;
    for (std::size_t i = 0; i < offset && i < FLine.size(); ++i) {
      if ((static_cast<unsigned char>(FLine[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
  }

  EReadError Error(TPos at, const std::string& reason) const {
    return EReadError(FFile, at.Line, at.Column, reason);
  }
  TPos PosAt(std::size_t offset) const { return {FLineNo, Column(offset)}; }
  // Reports a position in the current line. Faults found at the end of the file go through Error
  // with a position of their own.
  [[noreturn]] void Fail(std::size_t offset, const std::string& reason) const {
    throw Error(PosAt(offset), reason);
  }

  // ---- lexing within the line ----

  bool More() const { return FPos < FLine.size(); }
  // The '\0' can only mean the end of the line, since CheckLine has refused a NUL byte in the text
  // before any lexing starts.
  char Peek() const { return More() ? FLine[FPos] : '\0'; }
  void SkipBlanks() {
    while (More() && (Peek() == ' ' || Peek() == '\t')) ++FPos;
  }
  // A // comment ends the line as well. Call SkipBlanks first, because a blank here counts as
  // text. StringValue doesn't ask this, so // inside quotes stays part of the string.
  bool AtLineEnd() const { return !More() || FLine.substr(FPos).starts_with("//"); }
  void ExpectLineEnd(std::string_view after) {
    SkipBlanks();
    if (!AtLineEnd()) Fail(FPos, "unexpected text after " + std::string(after));
  }

  // Quotes the whole character at the offset and not just its first byte, so that the message
  // itself stays well-formed UTF-8.
  std::string CharAt(std::size_t offset) const {
    return std::string(
        FLine.substr(offset, std::max<std::size_t>(1, Utf8SequenceLength(FLine, offset))));
  }

  // Leaves FPos just past the identifier. The view returned points into FText, so it stays valid
  // when FLine moves on. The argument completes the message "expected ...".
  std::string_view Identifier(std::string_view expected) {
    if (!IsIdentStart(Peek())) {
      if (AtLineEnd()) Fail(FPos, "expected " + std::string(expected));
      Fail(FPos, "expected " + std::string(expected) + ", not '" + CharAt(FPos) + "'");
    }
    const std::size_t start = FPos;
    while (More() && IsIdentChar(Peek())) ++FPos;
    return FLine.substr(start, FPos - start);
  }

  // ---- statements ----

  void Statement() {
    SkipBlanks();
    if (AtLineEnd()) return;
    const std::size_t start = FPos;
    // Tested after the return for empty lines, so blank lines and comments may still follow the
    // form's last 'end'.
    if (FDone) Fail(start, "unexpected text after the end of the form");
    if (!IsIdentStart(Peek())) {
      Fail(start, "expected 'object', 'end' or a property name, not '" + CharAt(start) + "'");
    }
    const std::string_view word = Identifier("a name");
    // A word with a dot right behind it begins a dotted property name, even if it reads "object"
    // or "end". The comparison is case-sensitive.
    if (Peek() != '.' && word == "object") return ObjectStatement(start);
    if (Peek() != '.' && word == "end") return EndStatement(start);
    PropertyStatement(start, word);
  }

  void ObjectStatement(std::size_t start) {
    SkipBlanks();
    const std::size_t nameAt = FPos;
    std::string_view name = Identifier("a name or a class after 'object'");
    // Until a colon is seen the one word serves as both. "object Button1: TButton" gives a name
    // and a class, while "object TButton" gives a class only and the name is emptied below.
    std::string_view className = name;
    std::size_t classAt = nameAt;
    SkipBlanks();
    if (Peek() == ':') {
      ++FPos;
      SkipBlanks();
      classAt = FPos;
      className = Identifier("a class name after ':'");
    } else {
      name = {};
    }
    ExpectLineEnd("the class name");

    TObjectPlan plan;
    plan.ClassName = className;
    plan.Name = name;
    plan.At = PosAt(start);
    // The number of open objects is the depth: at 0 this is the form, at 1 a component, and deeper
    // nesting is refused.
    if (FOpen.empty()) {
      if (className != "TForm") {
        Fail(classAt, "the outer object must be a TForm, not a " + ShortenedText(plan.ClassName));
      }
      plan.Table = FScratch->Form->PublishedProperties();
      plan.Prototype = FScratch->Form.get();
    } else if (FOpen.size() == 1) {
      // FPlans counts the form too, so its size is one more than the components so far. With a
      // limit of 3, the form and three components make 4, and the fourth component is refused.
      if (FPlans.size() > kMaxFormComponents) {
        Fail(start, "the form holds more than " + IntToStr(kMaxFormComponents) + " components");
      }
      plan.Class = FindClass(className);
      if (!plan.Class) {
        Fail(classAt, "unknown class " + ShortenedText(plan.ClassName) +
                          ": no class of that name is registered");
      }
      plan.Table = plan.Class->Properties();
      // Made now, even if no property follows, so that a class whose constructor throws is
      // reported at the class name before anything real is built.
      plan.Prototype = Prototype(*plan.Class, classAt);
    } else {
      Fail(start, Describe(FPlans[FOpen.back()]) +
                      " cannot hold other objects: only the form holds components");
    }
    // Unnamed objects may repeat. The form's own name goes into the same map, so a component can't
    // take it.
    if (!plan.Name.empty()) {
      const auto [it, fresh] = FNames.try_emplace(plan.Name, FLineNo);
      if (!fresh) {
        Fail(nameAt, "the name " + ShortenedText(plan.Name) + " is already used on line " +
                         IntToStr(it->second));
      }
    }
    // The index is taken before the push that makes it valid. Indices are kept because FPlans may
    // move its elements as it grows, which would break pointers.
    FOpen.push_back(FPlans.size());
    FPlans.push_back(std::move(plan));
  }

  void EndStatement(std::size_t start) {
    if (FOpen.empty()) Fail(start, "'end' without 'object'");
    ExpectLineEnd("'end'");
    FOpen.pop_back();
    // Once the form itself is closed, Statement refuses any further statement, so a file holds a
    // single form.
    FDone = FOpen.empty();
  }

  TComponent* Prototype(const TComponentClass& cls, std::size_t classAt) {
    // Objects of one class share a prototype, so the constructor runs once per class while
    // parsing, however many components use it.
    const auto found = FScratch->Prototypes.find(cls.Name);
    if (found != FScratch->Prototypes.end()) return found->second;
    TComponent* made = nullptr;
    try {
      made = cls.Create(FScratch->Form.get());
    } catch (const std::bad_alloc&) {
      // Running out of memory is no fault of the file, so it is passed on unchanged and gets no
      // line and column.
      throw;
    } catch (const std::exception& e) {
      Fail(classAt, "cannot create a " + std::string(cls.Name) + ": " + e.what());
    }
    FScratch->Prototypes.emplace(std::string(cls.Name), made);
    return made;
  }

  void PropertyStatement(std::size_t start, std::string_view first) {
    if (FOpen.empty()) Fail(start, "expected 'object' before the first property");
    TObjectPlan& plan = FPlans[FOpen.back()];

    // Each segment keeps its byte offset so that Resolve can point at the very part of the name
    // that fails.
    std::vector<std::pair<std::string_view, std::size_t>> segments{{first, start}};
    while (Peek() == '.') {
      ++FPos;
      const std::size_t at = FPos;
      segments.emplace_back(Identifier("an attribute name after '.'"), at);
    }
    const std::string name(FLine.substr(start, FPos - start));
    SkipBlanks();
    if (Peek() != '=') {
      if (AtLineEnd()) Fail(FPos, "expected '=' after " + ShortenedText(name));
      Fail(FPos, "expected '=' after " + ShortenedText(name) + ", not '" + CharAt(FPos) + "'");
    }
    ++FPos;
    SkipBlanks();
    // Resolved before the value is read: a wrong name is reported ahead of a wrong value on the
    // same line, and Convert then has the property's kind to go by.
    TAssignment assignment = Resolve(plan, segments, name);
    const TToken token = Value(name);
    ExpectLineEnd("the value");
    assignment.Value = Convert(*assignment.Path.back(), name, token);
    assignment.At = PosAt(start);

    // The key is the full dotted name, so Font.Name and Font.Size don't clash. The value has been
    // checked by now, so a faulty value is reported before the repetition.
    const auto [it, fresh] = plan.Given.try_emplace(name, FLineNo);
    if (!fresh) Fail(start, name + " is given twice (first on line " + IntToStr(it->second) + ")");
    plan.Assignments.push_back(std::move(assignment));
  }

  // Walks the dotted name from table to table, using the prototype to reach the tables of
  // sub-objects, and records the entries passed and their indices. The last entry has to be a
  // plain property and those before it objects, or it fails.
  TAssignment Resolve(const TObjectPlan& plan,
                      const std::vector<std::pair<std::string_view, std::size_t>>& segments,
                      const std::string& name) const {
    TAssignment a;
    a.Name = name;
    std::span<const TPropInfo> table = plan.Table;
    const TPersistent* object = plan.Prototype;
    std::string owner = plan.ClassName;
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const auto [segment, at] = segments[k];
      const TPropInfo* prop = FindProperty(table, segment);
      int order = prop ? static_cast<int>(prop - table.data()) : 0;
      if (!prop && k == 0) {
        // A placement property goes ahead of the table, as a form file stores it.
        const std::span<const TPropInfo> placement = object->PlacementProperties();
        prop = FindProperty(placement, segment);
        // Counts back from the end of the placement table: of four entries the first gets -4 and
        // the last -1, all below index 0 of the class's own table while keeping their order.
        if (prop) order = static_cast<int>(prop - placement.data() - std::ssize(placement));
      }
      if (!prop) Fail(at, ShortenedText(owner) + " has no property " + ShortenedText(segment));
      a.Order.push_back(order);
      a.Path.push_back(prop);
      // The name up to and including this segment. For "Font.Size" starting at offset 2, Font
      // gives 0 + 4 characters and Size, at offset 7, gives 5 + 4.
      const std::string path(name.substr(0, at - segments[0].second + segment.size()));
      if (k + 1 < segments.size()) {
        if (prop->Kind != TPropKind::Object || !prop->ConstObject) {
          // The segment after it starts right behind its dot, so one less is the dot itself.
          Fail(segments[k + 1].second - 1, path + " has no attributes: it is not an object");
        }
        object = &prop->ConstObject(*object);
        table = object->PublishedProperties();
        owner = path;
      } else if (prop->Kind == TPropKind::Object) {
        const std::span<const TPropInfo> sub =
            prop->ConstObject ? prop->ConstObject(*object).PublishedProperties()
                              : std::span<const TPropInfo>{};
        // The first attribute of the sub-object serves as the example, so for a font the message
        // suggests "Font.Name = ...".
        const std::string example = sub.empty() ? "Name" : std::string(sub.front().Name);
        Fail(at, path + " is an object: give its attributes one a line, as " + path + "." +
                     example + " = ...");
      }
    }
    return a;
  }

  // ---- values ----

  TToken Value(const std::string& name) {
    // Only splits off the token. Whether it suits the property is decided by Convert.
    TToken token;
    token.Offset = FPos;
    if (AtLineEnd()) Fail(FPos, "expected a value for " + name + " after '='");
    const char c = Peek();
    if (c == '\'' || c == '#') {
      token.IsString = true;
      token.Text = StringValue();
      token.Shown = ShortenedText(FLine.substr(token.Offset, FPos - token.Offset));
      return token;
    }
    if (!IsWordChar(c)) Fail(FPos, "expected a value for " + name + ", not '" + CharAt(FPos) + "'");
    while (More() && IsWordChar(Peek())) ++FPos;
    token.Text = FLine.substr(token.Offset, FPos - token.Offset);
    token.Shown = ShortenedText(token.Text);
    return token;
  }

  // Quoted parts ('' for a quote) and #N byte codes, with nothing between them.
  std::string StringValue() {
    const std::size_t start = FPos;
    std::string bytes;
    while (Peek() == '\'' || Peek() == '#') {
      if (Peek() == '\'') {
        const std::size_t open = FPos++;
        for (;;) {
          if (!More()) Fail(open, "the string has no closing quote");
          const char ch = FLine[FPos++];
          if (ch == '\'') {
            // A quote directly followed by another stands for one quote and the string goes on:
            // 'it''s' gives it's. Any other quote closes this part.
            if (Peek() != '\'') break;
            ++FPos;
          }
          bytes += ch;
        }
      } else {
        const std::size_t hash = FPos++;
        const std::size_t first = FPos;
        while (More() && IsDigit(Peek())) ++FPos;
        const std::string_view digits = FLine.substr(first, FPos - first);
        if (digits.empty()) Fail(hash, "expected a character code after '#'");
        // Starts out of range so that more than three digits, which are not parsed at all, fail
        // the test below. #0065 is therefore refused although its value is 65.
        unsigned code = 256;
        if (digits.size() <= 3) std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (code > 255) {
          Fail(hash, "character code #" + ShortenedText(digits) + " is out of the range 0 to 255");
        }
        // Adds a raw byte, not a character: #195#169 makes the two bytes of é. Control characters
        // get into a string this way, since CheckLine refuses them in the line itself.
        bytes += static_cast<char>(code);
      }
      if (bytes.size() > kMaxFormStringLength) {
        Fail(start, "the string is longer than " + IntToStr(kMaxFormStringLength) + " bytes");
      }
    }
    return bytes;
  }

  TPropValue Convert(const TPropInfo& prop, const std::string& name, const TToken& token) const {
    const std::string& text = token.Text;
    // Always throws, so the break statements that follow its calls are not reached.
    const auto bad = [&](const std::string& what) {
      Fail(token.Offset, name + ": '" + token.Shown + "' is not " + what);
    };
    // Keeps a quoted 'True' or '12' from passing as a boolean or a number, as the cases below look
    // at the text alone.
    if (token.IsString && prop.Kind != TPropKind::String) {
      Fail(token.Offset, name + " takes " + KindName(prop) + ", not a string");
    }
    switch (prop.Kind) {
      case TPropKind::Real:
        return Real(name, token);
      case TPropKind::Integer:
        return Integer(name, token, prop.MinValue, prop.MaxValue);
      case TPropKind::Boolean:
        if (text == "True") return true;
        if (text == "False") return false;
        bad("a boolean: write True or False");
        break;
      case TPropKind::Enumeration:
        if (prop.Enum) {
          if (const auto v = prop.Enum->ValueOf(text)) return std::int64_t{*v};
          bad("a value of " + std::string(prop.Enum->TypeName) + " (" + prop.Enum->NameList() +
              ")");
        }
        Fail(token.Offset, name + " has no enumeration type");
      case TPropKind::Color:
        return Colour(name, token);
      case TPropKind::String:
        if (!token.IsString) bad("a string: write it in single quotes");
        return text;
      case TPropKind::Object:
        break;
    }
    Fail(token.Offset, name + " cannot be given a value");
  }

  double Real(const std::string& name, const TToken& token) const {
    const std::string_view text = token.Text;
    // These words have to be matched before IsRealText, which accepts digits only. They are
    // case-sensitive, and nan takes no sign.
    if (text == "inf" || text == "+inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (!IsRealText(text)) Fail(token.Offset, name + ": '" + token.Shown + "' is not a real");
    const std::string_view digits = WithoutPlus(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The text is well formed but too large for a double, such as 1e999, and so gets a message of
    // its own.
    if (ec == std::errc::result_out_of_range) {
      Fail(token.Offset, name + ": " + token.Shown + " is out of the range of a real");
    }
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
      Fail(token.Offset, name + ": '" + token.Shown + "' is not a real");
    }
    return value;
  }

  std::int64_t Integer(const std::string& name, const TToken& token, std::int64_t min,
                       std::int64_t max) const {
    const std::string_view text = token.Text;
    if (!IsIntegerText(text)) {
      Fail(token.Offset, name + ": '" + token.Shown + "' is not an integer");
    }
    const std::string_view digits = WithoutPlus(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too big for 64 bits and one outside the property's own limits end in the same
    // message, which names the property's limits.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < min || value > max) {
      Fail(token.Offset, name + ": " + token.Shown + " is out of the range " + IntToStr(min) +
                             " to " + IntToStr(max));
    }
    return value;
  }

  std::int64_t Colour(const std::string& name, const TToken& token) const {
    const std::string_view text = token.Text;
    if (text.starts_with('$')) {
      const std::string_view hex = text.substr(1);
      // Needed because the result of std::from_chars is not looked at below: without this check
      // $12XY would pass as $12.
      if (hex.empty() || !std::all_of(hex.begin(), hex.end(), IsHexDigit)) {
        Fail(token.Offset, name + ": '" + token.Shown + "' is not a colour");
      }
      // Eight hex digits are exactly 32 bits, so the conversion below can't overflow. Fewer are
      // allowed: $FF00 is 65280, green in the $00BBGGRR layout.
      if (hex.size() > 8) {
        Fail(token.Offset, name + ": '" + token.Shown + "' has more than 8 hex digits");
      }
      std::uint32_t bits = 0;
      std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
      return static_cast<TColor>(bits);
    }
    if (const auto named = ColorFromName(text)) return *named;
    Fail(token.Offset,
         name + ": '" + token.Shown +
             "' is not a colour: write a colour constant such as clRed, or $00BBGGRR");
  }

  // ---- building ----

  std::unique_ptr<TForm> Build() {
    // Brings the assignments from file order into table order, so the order of lines within an
    // object doesn't affect the order in which its setters run.
    for (TObjectPlan& plan : FPlans) {
      std::sort(plan.Assignments.begin(), plan.Assignments.end(),
                [](const TAssignment& a, const TAssignment& b) { return a.Order < b.Order; });
    }
    auto form = std::make_unique<TForm>();
    // There is a first plan, as Parse throws when it finds no form.
    form->SetName(FPlans[0].Name);
    Assign(*form, FPlans[0]);
    // Each control paints once, when its properties are all set, rather than
    // at its construction and at every setter.
    form->BeginUpdate();
    for (std::size_t i = 1; i < FPlans.size(); ++i) {
      const TObjectPlan& plan = FPlans[i];
      TComponent* component = nullptr;
      // The object is made with the form passed to Create, and a null result is raised inside the
      // guard so that it too is reported at the object's line.
      Guard(plan.At, "cannot create " + Describe(plan), [&] {
        component = plan.Class->Create(form.get());
        if (!component) throw Exception("its class made no object");
        // A control that its constructor left unparented goes on the form.
        if (auto* control = dynamic_cast<TControl*>(component); control && !control->Parent()) {
          control->SetParent(form.get());
        }
      });
      component->SetName(plan.Name);
      Assign(*component, plan);
      if (auto* control = dynamic_cast<TControl*>(component)) {
        // Painting runs the component's own code with the loaded values. Under the guard, an
        // exception from it is reported at the line where the object begins.
        Guard(plan.At, "cannot paint " + Describe(plan) + " with its properties",
              [&] { control->RunDeferredPaint(); });
      }
    }
    // Nothing is left to paint: every control had its pass above.
    form->EndUpdate();
    return form;
  }

  void Assign(TPersistent& object, const TObjectPlan& plan) const {
    // Optional because only a TComponent has a loading scope. It stays open over all the
    // assignments and closes when Assign returns or throws.
    std::optional<TLoadingScope> loading;
    if (auto* component = dynamic_cast<TComponent*>(&object)) loading.emplace(*component);
    for (const TAssignment& a : plan.Assignments) {
      Guard(a.At, "cannot set " + a.Name + " of " + Describe(plan), [&] {
        TPersistent* target = &object;
        // Repeats on the real object the walk that Resolve made on the prototype, stopping before
        // the last entry. For Font.Size it takes one step, to the font, and SetPropValue then sets
        // Size on it.
        for (std::size_t k = 0; k + 1 < a.Path.size(); ++k) target = &a.Path[k]->Object(*target);
        SetPropValue(*target, *a.Path.back(), a.Value);
      });
    }
  }

  // Runs `step`, turning what it raises into a read error at `at`.
  template <class F>
  void Guard(TPos at, const std::string& what, F&& step) const {
    try {
      step();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(at, what + ": " + e.what());
    }
  }

  std::string_view FText;
  std::string FFile;
  std::unique_ptr<TScratch> FScratch;

  // The current line without its line ending. FPos is a byte offset into it, and columns are
  // worked out only when an error needs one.
  std::string_view FLine;
  int FLineNo = 0;
  std::size_t FPos = 0;

  std::vector<TObjectPlan> FPlans;  // the form first
  std::vector<std::size_t> FOpen;   // the objects begun and not yet ended
  bool FDone = false;               // the form has ended
  std::map<std::string, int, std::less<>> FNames;
};

}  // namespace
}  // namespace formstream

std::unique_ptr<TForm> FormFromText(std::string_view text, std::string_view fileName) {
  return formstream::TReader(text, fileName).Read();
}

std::unique_ptr<TForm> LoadForm(const std::filesystem::path& path) {
  const std::string file = path.string();
  const auto fail = [&](const std::string& what, int err) {
    throw EReadError(file, what + ": " + std::strerror(err));
  };
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open the file", errno);
  // Closes the descriptor on every way out from here on, exceptions included.
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail("cannot read the file", errno);
  // A directory can be opened for reading, so it has to be told apart here to get a clear message.
  if (S_ISDIR(info.st_mode)) throw EReadError(file, "is a directory, not a form file");

  // One byte past the limit is enough to tell a file that is too large.
  std::string text;
  std::size_t size = 0;
  text.resize(std::min<std::size_t>(kMaxFormFileSize + 1, 65536));
  for (;;) {
    // The buffer doubles when full but never goes beyond one byte past the limit. If that byte
    // gets filled, reading stops and TReader::Read refuses the text for its size. The size from
    // fstat is not used, so a file that grows meanwhile is still bounded.
    if (size == text.size()) {
      if (size > kMaxFormFileSize) break;
      text.resize(std::min(kMaxFormFileSize + 1, text.size() * 2));
    }
    const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
    if (got < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      fail("cannot read the file", errno);
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  // Cuts off the unused rest of the buffer, whose zero bytes would otherwise be read as text and
  // refused as control characters.
  text.resize(size);
  return FormFromText(text, file);
}

}  // namespace vcl
