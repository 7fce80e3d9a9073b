#include "PackageStack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>

#include "vcl/Package.h"

// The address sanitizer follows one stack per thread: its builds run the
// code on the thread's own.
#if defined(__SANITIZE_ADDRESS__)
#define VKRULERS_THREAD_STACK_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKRULERS_THREAD_STACK_ONLY 1
#endif
#endif

namespace vcl::detail {
namespace {

// Enough for any package's loading, unloading and registration.
constexpr std::size_t kPackageStackSize = std::size_t{1} << 20;

#ifndef VKRULERS_THREAD_STACK_ONLY
struct TSwitch {
  ucontext_t Caller{};
  void (*Work)(void*) = nullptr;
  void* Context = nullptr;
  std::exception_ptr Failure;
};

// The pointer to the switch comes in two halves: makecontext passes ints.
void Trampoline(unsigned high, unsigned low) {
  auto* run = reinterpret_cast<TSwitch*>((static_cast<std::uintptr_t>(high) << 32) | low);
  try {
    run->Work(run->Context);
  } catch (...) {
    run->Failure = std::current_exception();
  }
}
#endif

}  // namespace

TPackageStack::TPackageStack(const std::string& where) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  FSize = kPackageStackSize + page;
  FBase = ::mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                 -1, 0);
  if (FBase == MAP_FAILED) {
    FBase = nullptr;
    throw EPackageError(where + "no stack can be made for its code: " +
                        std::error_code(errno, std::generic_category()).message());
  }
  ::mprotect(FBase, page, PROT_NONE);  // an overflow ends in a fault, not in other memory
}

TPackageStack::~TPackageStack() {
  if (FBase != nullptr) ::munmap(FBase, FSize);
}

void TPackageStack::Switch(void (*work)(void*), void* context) {
#ifdef VKRULERS_THREAD_STACK_ONLY
  work(context);
#else
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  char* usable = static_cast<char*>(FBase) + page;
  // Pages given back read as zeros when next touched.
  ::madvise(usable, FSize - page, MADV_DONTNEED);
  TSwitch run;
  run.Work = work;
  run.Context = context;
  ucontext_t callee{};
  if (::getcontext(&callee) != 0) {
    work(context);
    return;
  }
  callee.uc_stack.ss_sp = usable;
  callee.uc_stack.ss_size = FSize - page;
  callee.uc_link = &run.Caller;
  const auto address = reinterpret_cast<std::uintptr_t>(&run);
  ::makecontext(&callee, reinterpret_cast<void (*)()>(&Trampoline), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
  if (::swapcontext(&run.Caller, &callee) != 0) {
    work(context);
    return;
  }
  if (run.Failure) std::rethrow_exception(run.Failure);
#endif
}

}  // namespace vcl::detail
