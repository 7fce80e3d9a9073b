// Messages to the user.
#pragma once

#include "vcl/Export.h"

#include <functional>
#include <string_view>

namespace vcl {

using TShowMessageHandler = std::function<void(std::string_view text)>;

// Shows `text` to the user through the installed handler (by default it is
// written to standard error) and returns when the user has seen it.
VCL_API void ShowMessage(std::string_view text);
// Installs the handler of ShowMessage; returns the previous one.
VCL_API TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler);

}  // namespace vcl
