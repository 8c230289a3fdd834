// The results panel: a black panel in the lower left of the drawing area with the component
// values in engineering units, a yellow title across the top row and the prompt on the bottom
// row. The three panels differ only in their tables; one routine draws them all.
//
// Each value shown is scaled into its unit and stored back into the design state in place:
// the product is formed in extended precision and rounded to single when it is stored.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/code_page_437.h"
#include "console/number_text.h"
#include "console/single_precision.h"
#include "result/part_text.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

const Text kPrompt = " Press <ENTER> to return to the MAIN MENU. ";

// The single-precision factors of the K and M units (not the exact decimals).
constexpr float kMilli = 0.001f;
constexpr float kMicro = 0.000001f;

enum class Rule { resistor, capacitor, frequency, lowerFrequency };

// One printed row: its label at column 3 (none when empty) and the field shown at column 10.
// A row that repeats the one above shows the same scaled value again under its own label.
struct ValueRow {
  int row;
  std::string_view label;
  float DesignState::*field;
  Rule rule;
  bool repeatsAbove = false;
};

struct Panel {
  int bottom;                // the box runs from (8, 280) to (170, bottom)
  std::string_view divider;  // draw string of the divider from (60, 280)
  std::span<const ValueRow> rows;
};

constexpr ValueRow kLowHighPassRows[] = {
    {19, "R1", &DesignState::resistor1, Rule::resistor},
    {20, "C1", &DesignState::capacitor1, Rule::capacitor},
    {21, "Freq", &DesignState::cutoff, Rule::frequency},
};

constexpr ValueRow kBandPassRows[] = {
    {19, "R1", &DesignState::resistor1, Rule::resistor},
    {20, "R2", &DesignState::resistor2, Rule::resistor},
    {21, "C1", &DesignState::capacitor1, Rule::capacitor},
    {22, "C2", &DesignState::capacitor2, Rule::capacitor},
    {23, "Freq", &DesignState::lowerCutoff, Rule::lowerFrequency},
    {24, "", &DesignState::upperCutoff, Rule::frequency},
};

// The twin T uses R2 = R1 and C2 = C1, so those rows show the fields of R1 and C1 again.
constexpr ValueRow kNotchRows[] = {
    {19, "R1", &DesignState::resistor1, Rule::resistor},
    {20, "R2", &DesignState::resistor1, Rule::resistor, true},
    {21, "R3", &DesignState::resistor3, Rule::resistor},
    {22, "C1", &DesignState::capacitor1, Rule::capacitor},
    {23, "C2", &DesignState::capacitor1, Rule::capacitor, true},
    {24, "C3", &DesignState::capacitor3, Rule::capacitor},
    {25, "Freq", &DesignState::cutoff, Rule::frequency},
};

constexpr Panel kLowHighPassPanel{345, "D67", kLowHighPassRows};
constexpr Panel kBandPassPanel{390, "D109", kBandPassRows};
constexpr Panel kNotchPanel{400, "D120", kNotchRows};

float times(float value, long double factor) {
  return toSingle(static_cast<long double>(value) * factor);
}

// The lower cutoff of the band pass reads on into the upper one on the row below.
ScaledValue scaleFrequency(float hertz, bool lower) {
  if (hertz < 1000.0f) return {hertz, "", lower ? "Hz to" : "Hz"};
  if (hertz < 1000000.0f) return {times(hertz, kMilli), "", lower ? "KHz to" : "KHz"};
  return {times(hertz, kMicro), "", lower ? "MHz to " : "MHz"};
}

ScaledValue scale(float value, Rule rule) {
  switch (rule) {
    case Rule::resistor:
      return scaleResistor(value);
    case Rule::capacitor:
      return scaleCapacitor(value);
    case Rule::frequency:
      return scaleFrequency(value, false);
    case Rule::lowerFrequency:
      return scaleFrequency(value, true);
  }
  return {value, "", ""};
}

// A value as the panel shows it, in UTF-8 and without the number's blanks: "2.7 KΩ".
std::string shownValue(float value, const ScaledValue& scaled) {
  Text text = numberText(value);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  text = first == Text::npos ? Text() : text.substr(first, last - first + 1);
  std::string shown;
  for (const char c : text + " " + scaled.unit + scaled.lineEnd) {
    shown += utf8Of(static_cast<std::uint8_t>(c));
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// The table the calculation reads: 5 and 10 choose their own, anything else the 1 % table.
int tolerancePercent(float tolerance) {
  return tolerance == 5 || tolerance == 10 ? static_cast<int>(tolerance) : 1;
}

// Shows the panel's rows; records in `shown` the heading ("notch 60 Hz, 5 %", after `kind`)
// and each part as it is shown ("R1 2.7 KΩ"), for what the terminal leaves in the shell.
void showValueRows(Session& session, std::span<const ValueRow> rows, std::string_view kind,
                   ShownDesign& shown) {
  Console& console = session.console;
  ScaledValue scaled{};
  std::string frequency;
  for (const ValueRow& row : rows) {
    float& field = session.state.*row.field;
    if (!row.repeatsAbove) {
      scaled = scale(field, row.rule);
      field = scaled.value;
    }
    const std::string value = shownValue(field, scaled);
    if (row.rule == Rule::frequency || row.rule == Rule::lowerFrequency) {
      frequency += (frequency.empty() ? "" : " ") + value;
    } else {
      shown.parts.push_back(std::string(row.label) + " " + value);
    }
    if (!row.label.empty()) {
      console.moveCursor(row.row, 3);
      console.putLine(Text(row.label));
    }
    console.moveCursor(row.row, 10);
    putNumber(console, field);
    if (!scaled.unit.empty()) console.putText(scaled.unit);
    console.putLine(scaled.lineEnd);
  }
  shown.heading = std::string(kind) + " " + frequency + ", " +
                  std::to_string(tolerancePercent(session.state.tolerance)) + " %";
}

void showResults(Session& session, const Panel& panel) {
  if (session.aborted() || !session.state.kind) return;
  const FilterKindInfo& kind = kindInfo(*session.state.kind);
  Console& console = session.console;
  console.drawBox(8, 280, 170, panel.bottom);
  console.floodFill(9, 281, 0, 15);
  console.plotPoint(60, 280);
  console.runDraw(panel.divider);
  console.setColors(14);
  console.moveCursor(1, 1);
  const ScreenLine& title = kind.panelTitle;
  console.putLine(padded(title.before, Text(title.text), title.after));
  // The values as calculated, before the panel scales them into its units.
  ShownDesign shown{session.state, {}, {}};
  showValueRows(session, panel.rows, kind.panelName, shown);
  session.shownDesign = std::move(shown);
  console.moveCursor(30, 20);
  console.readEntry(kPrompt);
}

}  // namespace

void showLowHighPassResults(Session& session) {
  showResults(session, kLowHighPassPanel);
}

void showBandPassResults(Session& session) {
  showResults(session, kBandPassPanel);
}

void showNotchResults(Session& session) {
  showResults(session, kNotchPanel);
}

}  // namespace tolvanek
