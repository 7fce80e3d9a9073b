// libFuzzer target: one input is a form file, read, written back and painted
// under the rules of vkfuzz::CheckFormText.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vkfuzz::Report(
      vkfuzz::CheckFormText(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
