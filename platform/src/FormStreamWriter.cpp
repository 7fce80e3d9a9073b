// Writing form files. The text is read back into a scratch form and compared
// with the original: a property that the stored tests leave out but that
// reads back different (a declared default the constructor does not give, or
// a value a setter's side effect changes) is written too, until the text
// reads back to every value it can.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FormStreamPrivate.h"
#include "vcl/AtomicFile.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Color.h"
#include "vcl/FormStream.h"
#include "vcl/NumberText.h"
#include "vcl/PropertyText.h"

namespace vcl {
namespace formstream {
namespace {

using TNames = std::set<std::string, std::less<>>;

std::string ColorText(std::int64_t value) {
  const auto color = static_cast<TColor>(value);
  if (const auto name = ColorToName(color)) return std::string(*name);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto bits = static_cast<std::uint32_t>(color);
  std::string text = "$";
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(bits >> shift) & 15];
  return text;
}

// Quoted runs of text and #N codes for the bytes that are not printable UTF-8
// characters (control characters, tabs, broken sequences), so that any byte
// string reads back unchanged.
std::string StringText(std::string_view s) {
  std::string text;
  bool quoted = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = Utf8SequenceLength(s, i);
    const auto byte = static_cast<unsigned char>(s[i]);
    if (n == 0 || byte == '\t' || (n == 1 && !IsTextByte(byte))) {
      if (quoted) text += '\'';
      quoted = false;
      text += '#' + IntToStr(byte);
      ++i;
      continue;
    }
    if (!quoted) text += '\'';
    quoted = true;
    for (std::size_t k = 0; k < n; ++k) {
      if (s[i + k] == '\'') text += '\'';
      text += s[i + k];
    }
    i += n;
  }
  if (quoted) text += '\'';
  if (text.empty()) text = "''";
  return text;
}

class TWriter {
 public:
  explicit TWriter(const TForm& form) : FForm(form), FExtras(form.ComponentCount() + 1) {
    if (static_cast<std::size_t>(form.ComponentCount()) > kMaxFormComponents) {
      throw EWriteError("cannot store a form of more than " + IntToStr(kMaxFormComponents) +
                        " components");
    }
    TNames names;
    CheckName(form, names);
    for (int i = 0; i < form.ComponentCount(); ++i) {
      const TComponent& c = *form.Components(i);
      if (!FindClass(c.ClassName())) {
        throw EWriteError("cannot store " + Describe(c) +
                          ": its class is not registered, so the form would not read back");
      }
      CheckName(c, names);
    }
  }

  // The text with the stored properties and the extras found so far.
  std::string Text() {
    FText.clear();
    FWritten.assign(FExtras.size(), {});
    Object(0, FForm, "TForm");
    for (int i = 0; i < FForm.ComponentCount(); ++i) {
      const TComponent& c = *FForm.Components(i);
      Object(i + 1, c, c.ClassName());
    }
    FText += "end\n";
    return FText;
  }

  // Adds to the extras every property left out whose value `back` does not
  // reproduce; false when there was none.
  bool AddMissing(const TForm& back) {
    if (back.ComponentCount() != FForm.ComponentCount()) {
      throw EWriteError("cannot store the form: it reads back with another set of components");
    }
    bool added = false;
    const auto compare = [&](std::size_t index, const TPersistent& original,
                             const TPersistent& copy) {
      Walk(original, copy, "", [&](const std::string& path) {
        if (!FWritten[index].contains(path)) added |= FExtras[index].insert(path).second;
      });
    };
    compare(0, FForm, back);
    for (int i = 0; i < FForm.ComponentCount(); ++i) {
      const TComponent& original = *FForm.Components(i);
      const TComponent& copy = *back.Components(i);
      if (original.ClassName() != copy.ClassName()) {
        throw EWriteError("cannot store " + Describe(original) + ": its class reads back as " +
                          std::string(copy.ClassName()));
      }
      compare(static_cast<std::size_t>(i) + 1, original, copy);
    }
    return added;
  }

 private:
  static void CheckName(const TComponent& c, TNames& names) {
    if (c.Name().empty()) return;
    if (!IsIdentifier(c.Name())) {
      throw EWriteError("cannot store " + Describe(c) + ": its name is not an identifier");
    }
    if (!names.insert(c.Name()).second) {
      throw EWriteError("cannot store " + Describe(c) + ": another component has the same name");
    }
  }

  void Object(std::size_t index, const TComponent& c, std::string_view className) {
    const std::string indent(index == 0 ? 0 : 2, ' ');
    FText += indent + "object ";
    if (!c.Name().empty()) FText += c.Name() + ": ";
    FText += std::string(className) + "\n";
    FIndex = index;
    FIndent = indent + "  ";
    Properties(c, c, c.PlacementProperties(), "", true);
    Properties(c, c, c.PublishedProperties(), "", true);
    if (index != 0) FText += indent + "end\n";
  }

  void Properties(const TComponent& owner, const TPersistent& object,
                  std::span<const TPropInfo> table, const std::string& prefix, bool stored) {
    for (const TPropInfo& prop : table) {
      const std::string path = prefix + std::string(prop.Name);
      if (prop.Kind == TPropKind::Object) {
        if (prop.ConstObject) {
          const TPersistent& sub = prop.ConstObject(object);
          Properties(owner, sub, sub.PublishedProperties(), path + ".",
                     stored && IsStoredProp(object, prop));
        }
      } else if ((stored && IsStoredProp(object, prop)) || FExtras[FIndex].contains(path)) {
        Line(owner, prop, path, object);
      }
    }
  }

  void Line(const TComponent& owner, const TPropInfo& prop, const std::string& path,
            const TPersistent& object) {
    FText +=
        FIndent + path + " = " + ValueText(owner, prop, path, GetPropValue(object, prop)) + "\n";
    FWritten[FIndex].insert(path);
  }

  // The value as the reader takes it; a value the reader would refuse (outside
  // the property's range, not a member) cannot be stored.
  static std::string ValueText(const TComponent& owner, const TPropInfo& prop,
                               const std::string& path, const TPropValue& value) {
    const auto refuse = [&](const std::string& why) {
      return EWriteError("cannot store " + path + " of " + Describe(owner) + ": " + why);
    };
    const std::int64_t* integer = std::get_if<std::int64_t>(&value);
    switch (prop.Kind) {
      case TPropKind::Real:
        if (const double* real = std::get_if<double>(&value)) return RealToText(*real);
        break;
      case TPropKind::Integer:
        if (integer && *integer >= prop.MinValue && *integer <= prop.MaxValue) {
          return IntToStr(*integer);
        }
        if (integer) throw refuse(IntToStr(*integer) + " is out of its range");
        break;
      case TPropKind::Boolean:
        if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
        break;
      case TPropKind::Enumeration:
        if (integer && prop.Enum) {
          if (const auto name = prop.Enum->NameOf(*integer)) return std::string(*name);
          throw refuse(IntToStr(*integer) + " is not a value of " +
                       std::string(prop.Enum->TypeName));
        }
        break;
      case TPropKind::Color:
        if (integer && *integer >= INT32_MIN && *integer <= INT32_MAX) return ColorText(*integer);
        break;
      case TPropKind::String:
        if (const std::string* s = std::get_if<std::string>(&value)) {
          if (s->size() > kMaxFormStringLength) {
            throw refuse("it is longer than " + IntToStr(kMaxFormStringLength) + " bytes");
          }
          return StringText(*s);
        }
        break;
      case TPropKind::Object:
        break;
    }
    throw refuse("its value is not of the property's type");
  }

  // Calls `differs` with the dotted name of every property whose value is not
  // the same in `a` and `b`, objects of one class.
  template <class F>
  static void Walk(const TPersistent& a, const TPersistent& b, const std::string& prefix,
                   F&& differs) {
    for (const auto table : {a.PlacementProperties(), a.PublishedProperties()}) {
      for (const TPropInfo& prop : table) {
        const std::string path = prefix + std::string(prop.Name);
        if (prop.Kind == TPropKind::Object) {
          if (prop.ConstObject) Walk(prop.ConstObject(a), prop.ConstObject(b), path + ".", differs);
        } else if (!SamePropValue(GetPropValue(a, prop), GetPropValue(b, prop))) {
          differs(path);
        }
      }
    }
  }

  const TForm& FForm;
  std::vector<TNames> FExtras;   // per object, the form first
  std::vector<TNames> FWritten;  // per object, in the last text
  std::string FText;
  std::size_t FIndex = 0;
  std::string FIndent;
};

}  // namespace
}  // namespace formstream

std::string FormToText(const TForm& form) {
  formstream::TWriter writer(form);
  const TQuietMessages quiet;
  for (;;) {
    std::string text = writer.Text();
    std::unique_ptr<TForm> back;
    try {
      back = FormFromText(text, "the form being stored");
    } catch (const EReadError& e) {
      throw EWriteError("cannot store the form, as it would not read back: " + e.Reason());
    }
    if (!writer.AddMissing(*back)) return text;
  }
}

void SaveForm(const TForm& form, const std::filesystem::path& path) {
  WriteFileAtomically(path, FormToText(form));
}

}  // namespace vcl
