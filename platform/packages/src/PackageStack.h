// A stack of its own for a package's code: the probe process and the loading
// process run the package's loading and unloading on it, so that the code
// runs at the same addresses in both, on memory cleared before each run, and
// damaged code that reads its stack finds the same there in both.
#pragma once

#include <cstddef>
#include <string>

namespace vcl::detail {

class TPackageStack {
 public:
  // Maps the stack; raises EPackageError (its message `where` and the
  // cause) when it cannot.
  explicit TPackageStack(const std::string& where);
  TPackageStack(const TPackageStack&) = delete;
  TPackageStack& operator=(const TPackageStack&) = delete;
  ~TPackageStack();

  // Runs `work` on this stack, cleared first, and returns when it returns;
  // what it raises is raised here.
  template <class F>
  void Run(F& work) {
    Switch([](void* f) { (*static_cast<F*>(f))(); }, &work);
  }

 private:
  void Switch(void (*work)(void*), void* context);

  void* FBase = nullptr;  // the mapping, its lowest page the guard
  std::size_t FSize = 0;
};

}  // namespace vcl::detail
