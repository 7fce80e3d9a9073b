// The sections of a package's units: initialisation in table order,
// finalisation in reverse. A unit without a section of a kind has nothing to
// do there, but its step is reported all the same, so that the steps name
// every unit the table holds.
#include "PackageState.h"
#include "PackageTables.h"
#include "vcl/PropertyText.h"

namespace vcl {

void InitializePackage(const TPackageUnitTable& units) {
  auto& initialized = detail::PackageState().Initialized;
  if (initialized.contains(&units)) return;
  detail::CheckUnitTable(units, "");
  initialized[&units] = 0;
  for (std::int32_t i = 0; i < units.Count; ++i) {
    const TPackageUnitEntry& unit = units.Units[i];
    detail::ObservePackageStep(std::string("initialization ") + unit.Name);
    if (unit.Initialization != nullptr) {
      try {
        unit.Initialization();
      } catch (...) {
        std::string message = "initialization of unit " + QuotedText(unit.Name) +
                              " failed: " + detail::CurrentExceptionText();
        try {
          FinalizePackage(units);
        } catch (const EPackageError& e) {
          message += "; " + std::string(e.what());
        }
        throw EPackageError(message);
      }
    }
    initialized[&units] = i + 1;
  }
}

void FinalizePackage(const TPackageUnitTable& units) {
  auto& initialized = detail::PackageState().Initialized;
  auto found = initialized.find(&units);
  if (found == initialized.end()) return;
  const std::int32_t ran = found->second;
  initialized.erase(found);
  std::string failure;
  for (std::int32_t i = ran - 1; i >= 0; --i) {
    const TPackageUnitEntry& unit = units.Units[i];
    detail::ObservePackageStep(std::string("finalization ") + unit.Name);
    if (unit.Finalization == nullptr) continue;
    try {
      unit.Finalization();
    } catch (...) {
      if (failure.empty()) {
        failure = "finalization of unit " + QuotedText(unit.Name) +
                  " failed: " + detail::CurrentExceptionText();
      }
    }
  }
  if (!failure.empty()) throw EPackageError(failure);
}

}  // namespace vcl
