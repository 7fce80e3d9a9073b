// The package unit vkrulerspkg: the package information, the unit table and
// the exported entry points. Everything here is constant data or a function:
// the library has no entry routine and runs no code when it is opened, so its
// units start only through Initialize.
#include "Resources.h"
#include "vcl/Package.h"
#include "vkrulers/Vkrlrreg.h"

namespace vkrulerspkg {
namespace {

constexpr const char* kRequires[] = {"VCL40"};

constexpr vcl::TPackageContainsEntry kContains[] = {
    {"VkRulers", nullptr},
    {"Vkrlrreg", &vkrulers::Vkrlrreg::Register},
    {"vkrulerspkg", nullptr},
};

constexpr vcl::TPackageInfoTable kInfo = {
    vcl::kPackageInfoMagic,
    vcl::kPackageInfoVersion,
    "vkrulerspkg",
    vcl::pfModule | vcl::pfDesignOnly,
    1,
    kRequires,
    3,
    kContains,
};

// The platform's units live in the platform library the package requires,
// which starts them itself; the package's table holds its own three units.
// None of them has anything to set up or tear down, so none has a section.
constexpr vcl::TPackageUnitEntry kUnits[] = {
    {"VkRulers", nullptr, nullptr},
    {"Vkrlrreg", nullptr, nullptr},
    {"vkrulerspkg", nullptr, nullptr},
};

constexpr vcl::TPackageUnitTable kUnitTable = {3, kUnits};

VCL_PACKAGE_SEAL_MARK;

}  // namespace
}  // namespace vkrulerspkg

VCL_PACKAGE_EXPORT const vcl::TPackageInfoTable* GetPackageInfoTable() {
  return &vkrulerspkg::kInfo;
}

VCL_PACKAGE_EXPORT const vcl::TPackageUnitTable* GetPackageUnitTable() {
  return &vkrulerspkg::kUnitTable;
}

VCL_PACKAGE_EXPORT const vcl::TPackageResourceTable* GetPackageResources() {
  return &vkrulerspkg::ResourceTable();
}

VCL_PACKAGE_EXPORT const vcl::TPackageVersionResource* GetPackageVersion() {
  return &vkrulerspkg::VersionResource();
}

VCL_PACKAGE_EXPORT void Initialize() {
  vcl::InitializePackage(vkrulerspkg::kUnitTable);
}

VCL_PACKAGE_EXPORT void Finalize() {
  vcl::FinalizePackage(vkrulerspkg::kUnitTable);
}
