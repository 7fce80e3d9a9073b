// A component: has an owner, owns the components created with it as owner and
// destroys them with itself, and has a Name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

class VCL_API TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Destroys the owned components, the last created first.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at `index`; raises Exception for an index out of range.
  TComponent* Components(int index) const;

 private:
  TComponent* FOwner;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

// How a message names a component: "Name (TClass)", or "the TClass" when it
// has no name.
VCL_API std::string Describe(std::string_view name, std::string_view className);
VCL_API std::string Describe(const TComponent& component);

}  // namespace vcl
