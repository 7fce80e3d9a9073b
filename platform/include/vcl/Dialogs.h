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
// Installs the handler of ShowMessage, for every thread; returns the previous
// one. The handler belongs to the application (see the threading rule in
// vcl/Component.h): install it while no other thread uses the library. It may
// be called from several threads at once when forms live on several threads.
VCL_API TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler);

// While one lives, ShowMessage on the thread that made it shows nothing; the
// messages of other threads still reach the handler. The form reader and writer
// run the controls' setters and paints under one, so that reading or writing a
// form shows no message box and leaves the application's handler alone.
class VCL_API TQuietMessages {
 public:
  TQuietMessages() noexcept;
  ~TQuietMessages();
  TQuietMessages(const TQuietMessages&) = delete;
  TQuietMessages& operator=(const TQuietMessages&) = delete;
};

}  // namespace vcl
