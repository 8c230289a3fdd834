// How the results panel writes a component value: the value scaled into its unit, the number
// in the program's number format and the unit behind it. The panel prints these pieces; the
// design command shows the same text beside the value in ohms or farads.
#pragma once

#include "console/text.h"

namespace tolvanek {

// A value in its unit: the scaled value (single precision, as the panel stores it back), the
// unit printed right behind the number (may be empty) and the text that ends the row.
struct ScaledValue {
  float value;
  Text unit;
  Text lineEnd;
};

// Ohms in K from 999 to 999999, in M above that and below 22100000, otherwise plain; each
// followed by the ohm sign.
ScaledValue scaleResistor(float ohms);
// Farads in pf up to 9e-9, in uf above.
ScaledValue scaleCapacitor(float farads);

// The panel's text of a resistor or a capacitor, in code page 437 and without the blanks the
// number format puts around the digits: "8.200001 K" and the ohm sign, ".1 uf", "10 pf".
Text resistorPanelText(float ohms);
Text capacitorPanelText(float farads);

}  // namespace tolvanek
