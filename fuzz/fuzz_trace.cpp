// libFuzzer target: one input is a trace script, run by the interpreter of
// `vkruler trace` and held to the rules of vkfuzz::CheckTraceScript.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vkfuzz::Report(
      vkfuzz::CheckTraceScript(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
