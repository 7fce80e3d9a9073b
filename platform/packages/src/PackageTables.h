// Reading what a package exports: its symbols, taken from the library itself,
// and the tables they return (package information, unit table, resources and
// version), each checked before the platform relies on it. Every failure is
// an EPackageError whose message is `where` followed by the cause.
#pragma once

#include <string>
#include <string_view>

#include "PackageState.h"
#include "vcl/Package.h"

namespace vcl::detail {

// `name` from the library itself, or null: dlsym also searches the libraries
// it depends on, and a symbol found there does not make the file a package.
void* OwnSymbol(void* library, const char* name);

template <class F>
F* OwnFunction(void* library, const char* name) {
  return reinterpret_cast<F*>(OwnSymbol(library, name));
}

// Fills the package's name, flags, required packages, contained units and
// their Register procedures from its information block.
void ReadInformation(TLoadedPackage& package, const TPackageInfoTable* info,
                     const std::string& where);
// Checks the unit table's count and the name of every unit.
void CheckUnitTable(const TPackageUnitTable& units, const std::string& where);
// Decodes the bitmap resources; other resources are passed over.
void ReadResources(TPackageDescription& d, const TPackageResourceTable* table,
                   const std::string& where);
void ReadVersion(TPackageDescription& d, const TPackageVersionResource* version,
                 const std::string& where);

// Resource names compare without regard to case: the form they compare in.
std::string ResourceKey(std::string_view name);

}  // namespace vcl::detail
