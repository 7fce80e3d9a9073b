#include "PackageTrial.h"

#include <memory>
#include <string_view>
#include <vector>

#include "vcl/ClassRegistry.h"
#include "vcl/Device.h"
#include "vcl/FormStream.h"
#include "vcl/GraphicControl.h"
#include "vcl/Palette.h"
#include "vcl/PaletteBitmap.h"
#include "vcl/Properties.h"
#include "vcl/PropertyText.h"
#include "vcl/Surface.h"

namespace vcl::detail {
namespace {

// What the reads below add up to, kept so that they are not left out.
volatile std::size_t gRead = 0;

// Reads every byte of `text`, as a device that draws it would.
void Touch(std::string_view text) {
  std::size_t sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  gRead = gRead + sum;
}

// A device that draws nothing but reads all it is given and measures text
// with the recording platform's metrics.
class TTrialDevice final : public TDevice {
 public:
  std::string_view Name() const override { return "control"; }
  int PixelsPerInch() const override { return 96; }
  void Line(TPoint, TPoint, TColor) override {}
  void Rectangle(const TRect&, std::optional<TColor>, std::optional<TColor>) override {}
  void Text(TPoint, std::string_view text, const TFontSpec& font, std::optional<TColor>) override {
    Touch(text);
    Touch(font.Name);
  }
  TTextExtent MeasureText(const TFontSpec& font, std::string_view text) override {
    Touch(font.Name);
    return SyntheticTextExtent(font.Size, PixelsPerInch(), text);
  }
  void Frame3D(const TRect&, TColor, TColor, std::int64_t) override {}
};

class TTrialSurface final : public TSurface {
 public:
  std::shared_ptr<TDevice> DeviceFor(const TControl&) override { return FDevice; }

 private:
  std::shared_ptr<TDevice> FDevice = std::make_shared<TTrialDevice>();
};

// Runs `step`; an exception is an answer the program would report.
template <class F>
void Answered(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

void PaintAll(TWinControl& window) {
  for (TControl* control : window.Controls()) {
    if (auto* graphic = dynamic_cast<TGraphicControl*>(control)) {
      Answered([&] { graphic->Paint(); });
    } else if (auto* inner = dynamic_cast<TWinControl*>(control)) {
      PaintAll(*inner);
    }
  }
}

// Reads each property of `object` as text and sets it back, as the
// inspector and the form files do.
void ReadAndWriteProperties(TPersistent& object, std::span<const TPropInfo> table) {
  for (const TPropInfo& prop : table) {
    Touch(prop.Name);
    Touch(prop.Group);
    if (prop.Kind == TPropKind::Object) {
      if (prop.Object != nullptr) {
        Answered([&] {
          TPersistent& inner = prop.Object(object);
          ReadAndWriteProperties(inner, inner.PublishedProperties());
        });
      }
      continue;
    }
    Answered([&] {
      const TPropValue value = GetPropValue(object, prop);
      const std::string text = PropValueToText(prop, value);
      SetPropValue(object, prop, PropValueFromText(prop, text));
    });
  }
}

void TryClass(const TComponentClass& cls) {
  Touch(cls.Name);
  if (cls.Bitmap) Touch(cls.Bitmap->ToBmpFile());
  if (cls.Properties != nullptr) {
    Answered([&] {
      for (const TPropInfo& prop : cls.Properties()) Touch(prop.Name);
    });
  }
  if (cls.Create == nullptr) return;
  auto form = std::make_unique<TForm>();
  form->SetSurface(std::make_shared<TTrialSurface>());
  Answered([&] {
    TComponent* component = cls.Create(form.get());
    if (component == nullptr) return;
    Touch(component->ClassName());
    if (auto* control = dynamic_cast<TControl*>(component)) {
      control->SetParent(form.get());
      control->SetWidth(240);
      control->SetHeight(60);
    }
    ReadAndWriteProperties(*component, component->PublishedProperties());
  });
  PaintAll(*form);
  Answered([&] {
    const std::string text = FormToText(*form);
    std::unique_ptr<TForm> copy = FormFromText(text);
    copy->SetSurface(std::make_shared<TTrialSurface>());
    PaintAll(*copy);
  });
  form.reset();
}

}  // namespace

void TryPackageClasses(const std::string& package) {
  for (const TPalettePage& page : PalettePages()) {
    Touch(page.Name);
    for (const TPaletteEntry& entry : page.Classes) {
      if (entry.Package == package) TryClass(entry.Class);
    }
  }
  for (const TComponentClass& cls : RegisteredClasses()) TryClass(cls);
}

}  // namespace vcl::detail
