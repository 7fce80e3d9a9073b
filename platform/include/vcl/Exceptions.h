// Errors raised by the platform layer. Every error is an Exception with a
// message meant for the user; the subclasses tell the kinds apart.
#pragma once

#include "vcl/Export.h"

#include <stdexcept>
#include <string>

namespace vcl {

class VCL_API Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A floating-point value that cannot become an integer (out of range, infinite, NaN).
class VCL_API EInvalidOp : public Exception {
 public:
  using Exception::Exception;
};

// An integer result outside its type.
class VCL_API EIntOverflow : public Exception {
 public:
  using Exception::Exception;
};

// A text that is not a value of the wanted type.
class VCL_API EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A printer job opened twice, closed while none is open, or a printer that fails.
class VCL_API EPrinter : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vcl
