// The values the joint search may choose from: which capacitors and resistors are in stock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "command/filter_design.h"
#include "command/option_checks.h"
#include "program/file_system.h"

namespace tolvanek {

struct SearchValues {
  std::vector<double> capacitors;  // farads, ascending
  std::vector<double> resistors;   // ohms, ascending
  std::string capacitorSource;     // "ladder"
  std::string resistorSource;      // the table's drive C: path, or the series' name: "E24"
};

// The capacitors and resistors of the part sets within their bounds: by default the screens'
// ladder from 100 pF to 10 µF and the drive C table of the tolerance (read up to its first
// value above the window) from 100 Ω to 1 MΩ. Throws DesignFailure for a table that cannot be
// read that far.
SearchValues searchValuesOf(const DesignRequest& request, const Analysis& analysis,
                            FileSystem& files, const std::filesystem::path& driveC);

}  // namespace tolvanek
