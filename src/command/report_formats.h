// The design command's outputs of one design: a summary for people, a JSON object, a CSV row
// and a SPICE netlist that measures what the report states.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "command/filter_design.h"

namespace tolvanek {

enum class ReportFormat { text, json, csv, spice };

std::optional<ReportFormat> reportFormatNamed(std::string_view name);

// A value in engineering notation with six significant digits: "994.718 Hz", "8.2 kΩ".
std::string engineering(long double value, std::string_view unit);
// A percentage with its sign and four significant digits: "+12.71 %".
std::string signedPercent(long double percent);
// Whether a depth is an exact null: a twin T whose parts balance (R1 = R2 = 2 R3,
// C3 = 2 C1 = 2 C2) has no finite depth, and what the arithmetic leaves of it lies far below
// -200 dB, deeper than any real part could reach. Text says "an exact null", JSON null, CSV
// leaves the field empty.
bool isExactNull(long double db);
// The text padded with spaces to `width` columns, a multibyte sign (Ω, µ) one column.
std::string padRight(std::string text, std::size_t width);

// The short aligned summary, engineering units, several lines each ended by a line feed.
std::string textReport(const DesignReport& report);

// A text report or message for a terminal whose character set is not UTF-8: "Ohm" for the
// ohm sign and "u" for micro, the padded columns kept as wide.
std::string withAsciiSigns(std::string_view text);

// The object described in the README: kind, requested, tolerance_percent, table, parts,
// achieved.
nlohmann::ordered_json jsonReport(const DesignReport& report);

// The CSV header line and a design's row; one header for every kind, the columns a kind does
// not have left empty. Neither ends in a line feed.
std::string csvHeader();
std::string csvRow(const DesignReport& report);
// The row of a design that failed: the fields as given, the message in the last column.
std::string csvFailureRow(std::string_view kind, std::string_view frequency, std::string_view upper,
                          std::string_view tolerance, std::string_view message);

// A netlist of the design for ngspice in batch mode: an AC source of 1 V at node in, the
// output open at node out, an .ac sweep around the reported figures and .meas lines for them,
// and a control block that measures how far each reported frequency lies from ngspice's, in
// parts per million.
std::string spiceNetlist(const DesignReport& report);

}  // namespace tolvanek
