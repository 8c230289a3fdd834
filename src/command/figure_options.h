// The design command's checks of the further figures' options: --at FREQUENCY... and
// --figures basic|all.
#pragma once

#include "command/option_checks.h"

namespace tolvanek {

// Sets the further figures of `analysis` (its circuit already checked) from what was typed, or
// throws UsageFault.
void checkFigureOptions(const AnalysisArguments& arguments, ReportFormat format,
                        Analysis& analysis);

}  // namespace tolvanek
