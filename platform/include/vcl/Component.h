// A component: has an owner, owns the components created with it as owner and
// destroys them with itself, and has a Name.
#pragma once

#include <string>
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

}  // namespace vcl
