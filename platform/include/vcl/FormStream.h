// Form files: a form and its components stored as text (`object Name: Class`,
// one `Property = value` a line, `end`), written through the classes'
// property tables and read back through the setters in table order. The
// format is described in docs/form-format.md.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/WinControl.h"

namespace vcl {

// Limits that keep reading any file within bounded time and memory.
inline constexpr std::size_t kMaxFormFileSize = 16 * 1024 * 1024;  // bytes of a file
inline constexpr std::size_t kMaxFormLineLength = 65536;           // bytes of a line
inline constexpr std::size_t kMaxFormStringLength = 8192;          // bytes of a string value
inline constexpr std::size_t kMaxFormComponents = 10000;           // components of a form

// A form file that cannot be read. The message is "FILE:LINE:COLUMN: what is
// wrong", or "FILE: what is wrong" for the file as a whole (Line() is 0 then).
// Columns count characters from 1.
class VCL_API EReadError : public Exception {
 public:
  EReadError(std::string file, int line, int column, const std::string& reason);
  EReadError(std::string file, const std::string& reason);

  const std::string& File() const { return FFile; }
  int Line() const { return FLine; }
  int Column() const { return FColumn; }
  // The message without the file and the position.
  const std::string& Reason() const { return FReason; }

 private:
  std::string FFile;
  int FLine = 0;
  int FColumn = 0;
  std::string FReason;
};

// A form that cannot be stored as a file that reads back to it.
class VCL_API EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// The text of `form` and its components (the components it owns, in order).
// Every component's class must be registered. A property is written where its
// stored test asks for it, and also where reading the form back would
// otherwise leave a different value in it.
VCL_API std::string FormToText(const TForm& form);

// Reads a form from `text`, all or nothing: raises EReadError, naming
// `fileName` and the position, and creates nothing when anything is wrong.
// The components get the form as owner and parent.
VCL_API std::unique_ptr<TForm> FormFromText(std::string_view text,
                                            std::string_view fileName = "form");

// Writes FormToText(form) to `path` through a temporary file that is renamed
// over it, so that a failure leaves an existing file as it was.
VCL_API void SaveForm(const TForm& form, const std::filesystem::path& path);

// Reads the form file at `path` (at most kMaxFormFileSize bytes).
VCL_API std::unique_ptr<TForm> LoadForm(const std::filesystem::path& path);

}  // namespace vcl
