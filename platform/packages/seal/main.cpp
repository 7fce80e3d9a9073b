// vkrulers-package-seal FILE...: seals each package file, so that package
// loading refuses a copy of it that was damaged afterwards (see PackageImage.h).
#include <iostream>

#include "PackageImage.h"
#include "vcl/Package.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: vkrulers-package-seal FILE...\n";
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    try {
      vcl::detail::SealPackageImage(argv[i]);
    } catch (const vcl::EPackageError& e) {
      std::cerr << "vkrulers-package-seal: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}
