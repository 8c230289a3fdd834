// The design with its parts chosen as the options ask: the screens' design from the drive C
// table, or the capacitors taken from a part set and the resistors snapped to a standard series
// or a stock file (--resistors, --series) or to the loading-corrected band pass (--compensate);
// with the standard values they came from, for the alternatives.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "command/analysis/band_pass_compensation.h"
#include "command/filter_design.h"
#include "command/option_checks.h"
#include "design/resistor_tables.h"
#include "program/file_system.h"

namespace tolvanek {

// The standard values the resistors come from, read only as far as a use needs them. A built-in
// series is held whole. A drive C table is read from record 1 with the screens' checks, and only
// up to the first value above the largest bound asked for: what lies beyond is never read, so a
// long table costs no more than a short one, and a damaged record is reported as the screens
// report it when the reading reaches it.
class StandardValues {
 public:
  explicit StandardValues(std::span<const double> series = {});
  // A set of values of its own (a part set's), held whole.
  static StandardValues holding(std::vector<double> values);
  // Throws DesignFailure when the table cannot be opened.
  StandardValues(FileSystem& files, const std::filesystem::path& path, ResistorTable table);
  ~StandardValues();
  StandardValues(StandardValues&&) noexcept;
  StandardValues& operator=(StandardValues&&) noexcept;

  // The values up to and including the first that lies above `bound` both as read and as a
  // single (what the snapping compares), or every value when none does. Throws DesignFailure
  // for a table that cannot be read that far.
  std::span<const double> upTo(double bound);

 private:
  struct OpenTable;

  std::span<const double> series_;
  std::filesystem::path path_;
  ResistorTable table_ = ResistorTable::onePercent;
  std::unique_ptr<OpenTable> open_;
  std::vector<double> values_;
  bool ended_ = false;
};

struct ChosenDesign {
  DesignReport report;
  StandardValues values;                      // the standard values the resistors come from
  std::optional<CompensatedResistors> exact;  // the loading-corrected R1 and R2, unsnapped
};

// The design of `request` with the parts `analysis` asks for; the table is opened for the
// alternatives only when they are asked for. Throws DesignFailure.
ChosenDesign designWithChosenParts(const DesignRequest& request, const Analysis& analysis,
                                   FileSystem& files, const std::filesystem::path& driveC);

}  // namespace tolvanek
