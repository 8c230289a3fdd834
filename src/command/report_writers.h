// The design command's formats: one writer each for text, JSON, CSV, the SPICE netlists, the
// bill of materials and the KiCad schematic, behind one dispatch, and the rows a batch writes.
// A new format is a value of ReportFormat, its name in reportFormatOf, its case in writeReport
// and a writer file of its own.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/built_parts.h"
#include "command/filter_design.h"
#include "command/option_checks.h"
#include "command/report_record.h"

namespace tolvanek {

// Writes the report in `format`.
void writeReport(const ReportRecord& record, ReportFormat format, std::ostream& out);

// The number of one of the report's figures as JSON and CSV write them (`writtenFigures` of
// its network): the figure's value or its error from the request; none for a depth that is an
// exact null, which JSON writes null and CSV leaves empty.
std::optional<long double> writtenValue(const DesignReport& report, const WrittenFigure& written);

// ---- Text (text_writer.cpp) ----

// The short aligned summary in engineering units, then what the analysis adds; lines ended by
// a line feed.
void writeTextReport(const ReportRecord& record, std::ostream& out);
// The requested frequencies as the text and the netlist write them: "1 kHz", "50 Hz to 5 kHz".
std::string requestedText(const DesignReport& report);
// The text padded with spaces to `width` columns, a multibyte sign (Ω, µ) one column.
std::string padRight(std::string text, std::size_t width);
// A text report or message for a terminal whose character set is not UTF-8: "Ohm" for the
// ohm sign and "u" for micro, the padded columns kept as wide.
std::string withAsciiSigns(std::string_view text);

// The circuit in words: "source 1 kΩ, load 10 kΩ ∥ 20 pF", "source 0 Ω (ideal), load open".
std::string circuitText(const Circuit& circuit);

// ---- JSON (json_writer.cpp) ----

// The object described in the README (kind, requested, tolerance_percent, table, parts,
// achieved, then what the analysis adds), indented by two, and a line feed.
void writeJsonReport(const ReportRecord& record, std::ostream& out);
// A batch's JSON line of a design, and of a line that failed: {"line", "input", "error"}.
void appendJsonRow(std::string& row, const DesignReport& report);
void appendJsonFailureRow(std::string& row, long line, std::string_view input,
                          std::string_view error);

// ---- CSV (csv_writer.cpp) ----

// A field appended to a row, in double quotes when it holds a comma, a quote or a line end.
void appendCsvField(std::string& row, std::string_view text);
// The kind and its requested frequencies, "lowpass,1000,," or "bandpass,,50,5000", as the rows
// of a design and of a search begin.
void appendRequestedFields(std::string& row, FilterKind kind, float frequency, float upper);
void appendRequestedFields(std::string& row, FilterKind kind, double frequency, double upper);

// The header and the row of the report; one header for every kind, the columns a kind does
// not have left empty, the analysis's columns before the error column, which stays the last.
void writeCsvReport(const ReportRecord& record, std::ostream& out);
// The row of a batch's design that failed (the fields as given, the message in the last
// column) with its line feed; with `circuit`, the circuit's columns before the error column.
void appendCsvFailureRow(std::string& row, std::string_view kind, std::string_view frequency,
                         std::string_view upper, std::string_view tolerance,
                         std::string_view message, bool circuit = false);

// A batch's CSV with analysis options: the columns after the design's and the circuit's that
// every row has, whatever its kind, so that each design stays one row.
struct CsvBatchColumns {
  bool circuit = false;  // source_ohms ... warnings; empty in a row designed without a circuit
  bool exact = false;    // --compensate: exact_R1_ohms, exact_R2_ohms
  // --spread: for every kind's spread figures, each once, FIGURE_worst_lowest,
  // FIGURE_worst_highest, FIGURE_p5, FIGURE_p50 and FIGURE_p95; empty for another kind's.
  bool spread = false;
};
void appendCsvBatchHeader(std::string& row, const CsvBatchColumns& columns);
void appendCsvBatchRow(std::string& row, const ReportRecord& record,
                       const CsvBatchColumns& columns);
void appendCsvBatchFailureRow(std::string& row, std::string_view kind, std::string_view frequency,
                              std::string_view upper, std::string_view tolerance,
                              std::string_view message, const CsvBatchColumns& columns);
// A batch's JSON line of a design made with analysis options: the report's object on one line.
void appendJsonReportRow(std::string& row, const ReportRecord& record);

// ---- The joint search (search_writers.cpp; its JSON in json_writer.cpp) ----

// A figure of a search's result as JSON and CSV write it, as `writtenValue` does for a design.
std::optional<long double> searchWrittenValue(const SearchReport& search,
                                              const SearchResult& result,
                                              const WrittenFigure& written);
// "2 x 1.58 kΩ in parallel", or the one value: "1.58 kΩ".
std::string searchPartText(const SearchPart& part);
// The ranked table after the design's report.
void writeSearchText(const SearchReport& search, std::ostream& out);
// With --search the CSV is the search's: a header, then one row for each result.
void writeSearchCsv(const ReportRecord& record, std::ostream& out);

// ---- SPICE (spice_writer.cpp) ----

// A netlist of the design that any SPICE reads: an AC source of 1 V at node in (behind the
// source resistance at node src), the network, the load at node out, an .ac sweep by decades
// two decades either side of the reported figures, and a .print of the output's gain and phase.
std::string plainSpiceNetlist(const DesignReport& report);
// A netlist of the design for ngspice in batch mode: the same circuit, an .ac sweep around the
// reported figures and .meas lines for them, and a control block that measures how far each
// reported frequency lies from ngspice's, in parts per million.
std::string ngspiceNetlist(const DesignReport& report);

// ---- Bill of materials (bom_writer.cpp) ----

// CSV, one row a part of `parts` (builtPartsOf): reference, value, quantity (2 for two in
// parallel), series, tolerance, description. The source and the load are not the filter's parts
// and are left out.
void writeBomReport(std::span<const BuiltPart> parts, std::ostream& out);

// ---- KiCad schematic (kicad_writer.cpp) ----

// A KiCad 6 schematic (.kicad_sch) of the report's network built of `parts` (builtPartsOf): the
// parts with their values, a parallel pair as two symbols, each pin on a net label (In, Out,
// GND, the network's own nets; Source behind a source resistance), the source and the load as
// parts of their own that stay out of the bill of materials.
void writeKicadSchematic(const DesignReport& report, std::span<const BuiltPart> parts,
                         std::ostream& out);

}  // namespace tolvanek
