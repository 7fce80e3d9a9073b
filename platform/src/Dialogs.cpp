#include "vcl/Dialogs.h"

#include <iostream>
#include <utility>

namespace vcl {
namespace {

void WriteToStandardError(std::string_view text) {
  std::cerr << text << '\n' << std::flush;
}

TShowMessageHandler& Handler() {
  static TShowMessageHandler handler = WriteToStandardError;
  return handler;
}

// How many TQuietMessages the calling thread holds.
thread_local int GQuietScopes = 0;

}  // namespace

void ShowMessage(std::string_view text) {
  if (GQuietScopes > 0) return;
  // A copy, so that a handler may install another while it runs.
  const TShowMessageHandler handler = Handler();
  handler(text);
}

TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler) {
  // An empty handler puts back the default rather than leaving nothing to call.
  if (!handler) handler = WriteToStandardError;
  return std::exchange(Handler(), std::move(handler));
}

TQuietMessages::TQuietMessages() noexcept {
  ++GQuietScopes;
}

TQuietMessages::~TQuietMessages() {
  --GQuietScopes;
}

}  // namespace vcl
