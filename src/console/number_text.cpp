#include "console/number_text.h"

namespace tolvanek {

double numericValue(const Text&, std::source_location) { return 0; }
Text numberText(float) { return " 0 "; }
void putNumber(Console& console, float value) { console.putText(numberText(value)); }

}  // namespace tolvanek
