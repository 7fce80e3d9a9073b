// Messages to the user.
#pragma once

#include <functional>
#include <string_view>

namespace vcl {

using TShowMessageHandler = std::function<void(std::string_view text)>;

// Shows `text` to the user through the installed handler (by default it is
// written to standard error) and returns when the user has seen it.
void ShowMessage(std::string_view text);
// Installs the handler of ShowMessage; returns the previous one.
TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler);

}  // namespace vcl
