// The panel's units of the component values and their text.

#include "result/part_text.h"

#include "console/number_text.h"
#include "console/single_precision.h"

namespace tolvanek {
namespace {

constexpr std::uint8_t kOhmSign = 234;

// The single-precision factors of the K and M units (not the exact decimals).
constexpr float kMilli = 0.001f;
constexpr float kMicro = 0.000001f;

float times(float value, long double factor) {
  return toSingle(static_cast<long double>(value) * factor);
}

// The number format's sign place (a blank for a positive value) and its trailing blank go.
Text trimmed(const Text& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == Text::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Text textOf(const ScaledValue& scaled) {
  return trimmed(numberText(scaled.value)) + " " + scaled.unit + scaled.lineEnd;
}

}  // namespace

ScaledValue scaleResistor(float ohms) {
  const Text ohm = repeatChar(1, kOhmSign);
  if (ohms >= 999.0f && ohms <= 999999.0f) return {times(ohms, kMilli), "K", ohm};
  if (ohms > 999999.0f && ohms < 22100000.0f) return {times(ohms, kMicro), "M", ohm};
  return {ohms, "", ohm};
}

ScaledValue scaleCapacitor(float farads) {
  if (farads <= 9e-9f) return {times(farads, 1e12L), "", "pf"};
  return {times(farads, 1e6L), "", "uf"};
}

Text resistorPanelText(float ohms) {
  return textOf(scaleResistor(ohms));
}

Text capacitorPanelText(float farads) {
  return textOf(scaleCapacitor(farads));
}

}  // namespace tolvanek
