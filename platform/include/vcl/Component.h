// A component: has an owner, owns the components created with it as owner and
// destroys them with itself, and has a Name.
//
// Threads, for the whole library. A form, with the components it owns and the
// controls on it, belongs to one thread at a time: that thread creates, reads,
// changes, paints, renders and destroys it (a form may move to another thread
// with the synchronisation that moves any object). Separate forms may live on
// separate threads and be used at the same time, workers each rendering forms
// of their own for instance. What the application holds once (Screen, Printer,
// the ShowMessage handler, the class registry, the palette, loaded packages)
// is set up before other threads use the library and changed only while none
// does; in between, every thread reads it. Print from one thread at a time:
// there is one printer with one job. Nothing locks; the one value controls on
// every thread change, TControl::PlacementStamp, is atomic.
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

  // Whether a form reader is assigning this component's stored properties
  // (see TLoadingScope): a value that a property read later decides, such as
  // one a later automatic flag switches off, is not worked out until then.
  bool Loading() const { return FLoading; }

 private:
  friend class TLoadingScope;

  TComponent* FOwner;
  std::string FName;
  bool FLoading = false;
  std::vector<TComponent*> FComponents;
};

// Marks a component as being read for as long as it lives.
class VCL_API TLoadingScope {
 public:
  explicit TLoadingScope(TComponent& component) : FComponent(component) {
    component.FLoading = true;
  }
  ~TLoadingScope() { FComponent.FLoading = false; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  TComponent& FComponent;
};

// How a message names a component: "Name (TClass)", or "the TClass" when it
// has no name.
VCL_API std::string Describe(std::string_view name, std::string_view className);
VCL_API std::string Describe(const TComponent& component);

}  // namespace vcl
