// Heap allocations of the whole process, counted by the bench binary's own
// global operator new.
#pragma once

#include <cstdint>

namespace vkbench {

// How many times operator new (any form) has been called so far.
std::uint64_t HeapAllocations();

// Counts the allocations made while it is open; Pause and Resume leave out
// work done between them (set-up inside a timed loop).
class TAllocationWindow {
 public:
  TAllocationWindow() : FStart(HeapAllocations()) {}
  void Pause() { FCounted += HeapAllocations() - FStart; }
  void Resume() { FStart = HeapAllocations(); }
  // The allocations counted so far, the open stretch included.
  std::uint64_t Count() const { return FCounted + (HeapAllocations() - FStart); }

 private:
  std::uint64_t FStart;
  std::uint64_t FCounted = 0;
};

}  // namespace vkbench
