/*
 * Turns a nonempty problem into an abort; an empty one just returns.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace vkfuzz {

void Report(const std::string& problem) {
  if (problem.empty()) return;
  std::fprintf(stderr, "vkrulers fuzz check failed: %s\n", problem.c_str());
  std::abort();
}

}  // namespace vkfuzz
