// vkrulers-package-probe: loads a package in a process of its own before the
// platform loads it in the program that asked (see PackageProbe.h).
#include "PackageProbe.h"

int main(int argc, char** argv) {
  vcl::detail::RunPackageProbe(argc, argv);
}
