// The libFuzzer side of a check: a rule an input breaks is written to standard
// error and ends the run, so that the fuzzer keeps the input as a crash.
#pragma once

#include <string>

namespace vkfuzz {

// Aborts with `problem` when it is not empty.
void Report(const std::string& problem);

}  // namespace vkfuzz
