// One report of the design command: the design and what the analysis options add to it. A plain
// design is a report without analysis; every format writes a report from this record.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "command/analysis/band_pass_compensation.h"
#include "command/analysis/design_spread.h"
#include "command/filter_design.h"
#include "command/joint_search.h"
#include "command/option_checks.h"
#include "command/part_alternatives.h"
#include "program/file_system.h"

namespace tolvanek {

// The tolerance spread of the design's figures (--spread), each list in the order of
// model.figures.
struct Spread {
  SpreadModel model;
  std::vector<double> nominal;
  std::vector<FigureRange> worst;
  std::vector<Percentiles> percentiles;
};

// The gain (dB, minus infinity at an exact null) and phase (degrees) at a frequency.
struct GainAndPhase {
  double hertz;
  long double gainDb, phaseDeg;
};

// The joint search (--search): the ranked designs and the values they were chosen from.
struct SearchReport {
  SearchOutcome outcome;
  FilterKind kind;
  double frequency, upper;  // the requested frequencies as the design stores them
  std::string capacitorSource, resistorSource;
  double capacitorTolerance, resistorTolerance;  // percent
  int neighbours;
};

struct ReportRecord {
  DesignReport design;
  Analysis analysis;                          // the options it was made with
  std::optional<CompensatedResistors> exact;  // --compensate: R1 and R2 before snapping
  std::optional<Spread> spread;
  std::optional<Alternatives> alternatives;
  // The further figures: the kind's, in the order of its network's `extraFigures` (when
  // analysis.furtherFigures), and the gain and phase at each frequency of analysis.at.
  std::vector<std::optional<long double>> extra;
  std::vector<GainAndPhase> at;
  // The joint search.
  std::optional<SearchReport> search;
};

// Makes the design of `request` with the analysis it asks for. Throws DesignFailure.
ReportRecord makeReportRecord(const DesignRequest& request, const Analysis& analysis,
                              FileSystem& files, const std::filesystem::path& driveC);

// ---- The figures of a design, as the spread, the alternatives and the formats name them ----

// The report's parts in ohms and farads.
DesignParts partsOf(const DesignReport& report);
// The frequency a figure is measured against, none for a level.
std::optional<double> requestedFor(const FigureInfo& figure, const DesignReport& report);
// Whether a figure is a level in decibels (a gain or a depth).
bool isDecibels(const FigureInfo& figure);
// A depth has no deepest corner: parts inside the corners can balance into an exact null.
bool hasLowestCorner(const FigureInfo& figure);
double errorPercent(double achieved, double requested);

}  // namespace tolvanek
