// The one record of a design pass. The driver owns it for the whole run and resets it at the
// top of every pass; the stages read and write its fields directly and keep nothing else.
#pragma once

#include <optional>

#include "console/text.h"
#include "program/filter_kind.h"

namespace tolvanek {

struct DesignState {
  Text menuEntry;                  // the main-menu entry as typed
  double menuValue = 0;            // numericValue of menuEntry
  std::optional<FilterKind> kind;  // the kind menuValue selects, set once by the driver
  Text abortFlag;                  // "TRUE" once the user asked for the MAIN MENU at an entry
  Text titleEntry;                 // the line typed on the title screen; nothing reads it

  float cutoff = 0;       // hertz: low pass, high pass, notch
  float lowerCutoff = 0;  // hertz: band pass
  float upperCutoff = 0;  // hertz: band pass
  float tolerance = 0;    // percent, as typed

  float capacitor1 = 0;  // farads
  float capacitor2 = 0;
  float capacitor3 = 0;

  float resistorTarget1 = 0;  // ohms, as computed
  float resistorTarget2 = 0;
  float resistorTarget3 = 0;

  float resistor1 = 0;  // ohms, the standard values chosen
  float resistor2 = 0;
  float resistor3 = 0;
};

inline const Text kTrue = "TRUE";

// The field of the state that holds a part's value.
constexpr float DesignState::*fieldOf(PartName part) {
  switch (part) {
    case PartName::r1:
      return &DesignState::resistor1;
    case PartName::r2:
      return &DesignState::resistor2;
    case PartName::r3:
      return &DesignState::resistor3;
    case PartName::c1:
      return &DesignState::capacitor1;
    case PartName::c2:
      return &DesignState::capacitor2;
    case PartName::c3:
      break;
  }
  return &DesignState::capacitor3;
}

}  // namespace tolvanek
