// The axis properties of VkHRuler and VkVRuler: each reads and writes its
// ruler's table entry of the same name.
#include "RulerHost.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"
#include "vkrulers/VkRulers.h"

// Getters and setters here hold no state of their own: each passes a property name and a value to
// the typed accessors, so what is read is whatever the table entry holds. The constructor passes
// true where the vertical ruler passes false, then publishes from its own body, naming its own
// meta-object, because while the base constructor runs a virtual call cannot yet reach this class.
VkHRuler::VkHRuler(QWidget* parent) : VkRuler(true, parent) {
  publishProperties(staticMetaObject);
}

// The key is a plain string, so a misspelt name still compiles.
double VkHRuler::xMin() const {
  return realValue("XMin");
}
void VkHRuler::setXMin(double value) {
  setRealValue("XMin", value);
}
double VkHRuler::xMax() const {
  return realValue("XMax");
}
void VkHRuler::setXMax(double value) {
  setRealValue("XMax", value);
}
double VkHRuler::xDiv() const {
  return realValue("XDiv");
}
void VkHRuler::setXDiv(double value) {
  setRealValue("XDiv", value);
}
bool VkHRuler::leftToRight() const {
  return booleanValue("LeftToRight");
}
void VkHRuler::setLeftToRight(bool value) {
  setBooleanValue("LeftToRight", value);
}
// The entry holds a plain integer; the cast does no range check, so its numbering must agree with
// the enumerators.
VkRuler::HRDivisionPlacement VkHRuler::divisionPlacement() const {
  return static_cast<HRDivisionPlacement>(integerValue("DivisionPlacement"));
}
void VkHRuler::setDivisionPlacement(HRDivisionPlacement value) {
  setIntegerValue("DivisionPlacement", value);
}
// Unchecked downcast: it is valid only while the hosted control really is a THRuler.
vkrulers::THRuler& VkHRuler::ruler() {
  return static_cast<vkrulers::THRuler&>(hostedControl());
}
const vkrulers::THRuler& VkHRuler::ruler() const {
  return static_cast<const vkrulers::THRuler&>(hostedControl());
}

VkVRuler::VkVRuler(QWidget* parent) : VkRuler(false, parent) {
  publishProperties(staticMetaObject);
}

double VkVRuler::yMin() const {
  return realValue("YMin");
}
void VkVRuler::setYMin(double value) {
  setRealValue("YMin", value);
}
double VkVRuler::yMax() const {
  return realValue("YMax");
}
void VkVRuler::setYMax(double value) {
  setRealValue("YMax", value);
}
double VkVRuler::yDiv() const {
  return realValue("YDiv");
}
void VkVRuler::setYDiv(double value) {
  setRealValue("YDiv", value);
}
bool VkVRuler::bottomToTop() const {
  return booleanValue("BottomToTop");
}
void VkVRuler::setBottomToTop(bool value) {
  setBooleanValue("BottomToTop", value);
}
// Same key as the horizontal ruler's, but read as a different enum.
VkRuler::VRDivisionPlacement VkVRuler::divisionPlacement() const {
  return static_cast<VRDivisionPlacement>(integerValue("DivisionPlacement"));
}
void VkVRuler::setDivisionPlacement(VRDivisionPlacement value) {
  setIntegerValue("DivisionPlacement", value);
}
vkrulers::TVRuler& VkVRuler::ruler() {
  return static_cast<vkrulers::TVRuler&>(hostedControl());
}
// Separate overload because static_cast cannot drop const.
const vkrulers::TVRuler& VkVRuler::ruler() const {
  return static_cast<const vkrulers::TVRuler&>(hostedControl());
}
