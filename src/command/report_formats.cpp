// The four formats of a design report.

#include "command/report_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

namespace tolvanek {
namespace {

// Writes a design report as text, JSON, CSV or a SPICE netlist, with the number and text helpers
// they share. The CSV row is drawn from the JSON report, so a value or key changed there changes
// the row as well. The header, the design row and the failure row are built separately but walk
// the same part names and achieved columns, and must stay in step for the columns to line up. The
// netlist takes its elements, sweep and measures from the network of the filter's kind.
double asDouble(long double value) {
  return static_cast<double>(value);
}

// The double whose shortest text is the single's shortest text, so JSON writes "1e-07" and not
// the single's exact binary value.
double asWritten(float value) {
  // Going through text matters: 0.1f widened directly would be written as 0.10000000149011612,
  // while its shortest text "0.1" reads back as the double 0.1.
  const std::string text = shortestText(value);
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

std::string general(double value, int digits) {
  char text[40];
  // to_chars writes no terminating null, so the string is cut at `result.ptr`. `digits` counts
  // significant digits, and trailing zeros are dropped: 4.7 with six digits stays "4.7".
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return std::string(text, result.ptr);
}

}  // namespace

std::string engineering(long double value, std::string_view unit) {
  static constexpr std::array<std::string_view, 9> kPrefixes = {"p", "n", "µ", "m", "",
                                                                "k", "M", "G", "T"};
  // Place 4 is the empty prefix, so zero, infinity and NaN, for which the logarithm below is of no
  // use, are written without a prefix.
  int index = 4;
  long double scaled = value;
  if (value != 0 && std::isfinite(value)) {
    // floor, not truncation, keeps small values right: for 100e-12 the logarithm is -10, a third
    // of it -3.33, and floor gives -4, place 0, so the text is "100 p". Truncation would give -3
    // and "0.1 n".
    const int thousands = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3));
    // Values beyond the table keep its end prefix: 0.5e-12 gives -5, is held at place 0 and reads
    // "0.5 p".
    index = std::clamp(thousands + 4, 0, static_cast<int>(kPrefixes.size()) - 1);
    scaled = value / std::pow(1000.0L, index - 4);
  }
  // Rounding to six digits may carry into the next thousand: 999.9996 Hz is 1 kHz.
  double rounded = 0;
  const std::string digits = general(asDouble(scaled), 6);
  // Reads the rounded text back, since only that shows whether the rounding reached 1000. At the
  // last prefix there is nothing to carry into, and the number stays as it is.
  std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
  if (std::fabs(rounded) >= 1000 && index + 1 < static_cast<int>(kPrefixes.size())) {
    scaled /= 1000;
    ++index;
  }
  return general(asDouble(scaled), 6) + " " + std::string(kPrefixes[index]) + std::string(unit);
}

std::string signedPercent(long double percent) {
  std::string text = general(asDouble(percent), 4);
  // to_chars writes a minus sign but no plus, so only the plus is added; an error of zero reads
  // "+0 %".
  if (percent >= 0) text.insert(0, "+");
  return text + " %";
}

std::string padRight(std::string text, std::size_t width) {
  // Widths count characters: the multibyte signs (Ω, µ) take one column each.
  std::size_t columns = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx): "10 µF" has six
  // bytes but five columns.
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  // Text already as wide as the column is returned whole, neither cut nor followed by a blank.
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

std::string withAsciiSigns(std::string_view text) {
  static constexpr std::string_view kOhm = "\u03A9", kMicro = "\u00B5", kMu = "\u03BC";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(kOhm)) {
      out += "Ohm";
      at += kOhm.size();
      // A padded column stays as wide: the two more letters take two of its blanks, as long
      // as one is left between the columns.
      std::size_t blanks = 0;
      while (at + blanks < text.size() && text[at + blanks] == ' ') ++blanks;
      // "Ohm" is two columns wider than the sign. With three blanks, two go and one still parts
      // the columns; with two or fewer none are taken, and the line grows instead.
      if (blanks >= 3) at += 2;
    } else if (rest.starts_with(kMicro) || rest.starts_with(kMu)) {
      // The micro sign and the Greek letter mu look alike but are separate code points, so both
      // are matched.
      out += 'u';
      at += 2;  // either is two bytes
    } else {
      out += text[at++];
    }
  }
  return out;
}

namespace {

std::string requestedText(const DesignReport& report) {
  if (kindInfo(report.request.kind).frequencies == 2) {
    return engineering(report.lowerCutoff, "Hz") + " to " + engineering(report.upperCutoff, "Hz");
  }
  return engineering(report.cutoff, "Hz");
}

std::string csvField(std::string_view text) {
  // Fields without a comma, quote or line break go out bare. Others are wrapped in quotes with
  // inner quotes doubled: a "b", c becomes "a ""b"", c".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t utf8Length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte without a check, so `text` must not be empty.
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;   // the range of the second byte, narrowed against overlong forms,
  unsigned char high = 0xBF;  // surrogates and code points past U+10FFFF
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms; a stray continuation
  // byte, 80 to BF, falls through to 0 too.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Example: E0 80 AF, an overlong form of "/", is refused because its second byte lies below
    // A0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first so that the second byte is read only when it exists. It alone has a
  // narrowed range; the bytes after it take the full 80 to BF.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A field of a failure row, which holds what the user wrote, as a spreadsheet should show it:
// control characters as \xNN, bytes that are not UTF-8 as U+FFFD, and a field that a
// spreadsheet would run as a formula (=, +, - or @ first) quoted with a single quote first.
std::string failureField(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8Length(text.substr(i));
    // Only one byte is passed over, so that reading picks up again at the next valid sequence
    // instead of swallowing good characters behind a broken one.
    if (length == 0) {
      shown += "\uFFFD";
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      // A line feed becomes the four characters \x0a, so a failure row stays on one line whatever
      // was typed.
      constexpr char kHex[] = "0123456789abcdef";
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  // Tests the text after the replacements, so a field that began with a tab now begins with a
  // backslash and does not count as a formula.
  const bool formula =
      !shown.empty() && std::string_view("=+-@").find(shown[0]) != std::string_view::npos;
  if (!formula) return csvField(shown);
  // Such a field is quoted here even without a comma in it, with inner quotes doubled as in
  // csvField: =1+1 becomes "'=1+1".
  std::string quoted = "\"'";
  for (char c : shown) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string number(long double value) {
  return shortestText(asDouble(value));
}

// The text of a figure: a frequency, a gain, or a depth that may be an exact null.
std::string figureText(const AchievedFigure& figure) {
  if (figure.info->form == FigureForm::hertz) return engineering(figure.value, "Hz");
  // The test applies to depths alone; a gain as low is still written as a number.
  if (figure.info->form == FigureForm::depth && isExactNull(figure.value)) {
    return "an exact null";
  }
  return general(asDouble(figure.value), 4) + " dB";
}

float partValue(const DesignReport& report, PartName name) {
  for (const Part& part : report.parts) {
    if (part.name == name) return part.value;
  }
  // A part the report does not hold reads as 0, which spiceNetlist would write as the element's
  // value.
  return 0;
}

std::string ppmLines(std::string_view name, long double reported, std::string_view when) {
  const std::string vector = std::string(name) + "_ppm";
  // ngspice holds the frequency of an AC run as a complex vector, hence real(). The vector gives
  // the deviation at each point and the measure reads it where the condition holds: against a
  // reported 1000 Hz, a crossing at 1000.01 Hz gives 10 ppm.
  return "let " + vector + " = (real(frequency) / " + number(reported) + " - 1) * 1e6\n" +
         "meas ac " + vector + " find " + vector + " when " + std::string(when) + "\n";
}

// "vdb(out)=-3.0103 rise=1": where the measure's condition holds.
std::string spiceCondition(const SpiceMeasure& measure) {
  std::string when = std::string(measure.signal) + "=" + number(measure.level);
  if (!measure.crossing.empty()) when += " " + std::string(measure.crossing);
  return when;
}

}  // namespace

bool isExactNull(long double db) {
  // Put as a negation so that NaN counts as a null along with minus infinity; -200 itself counts
  // too.
  return !(db > -200);
}

// Names must match exactly, small letters included; an unknown one is left for the caller to
// report.
std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
  if (name == "text") return ReportFormat::text;
  if (name == "json") return ReportFormat::json;
  if (name == "csv") return ReportFormat::csv;
  if (name == "spice") return ReportFormat::spice;
  return std::nullopt;
}

std::string textReport(const DesignReport& report) {
  std::ostringstream out;
  out << kindInfo(report.request.kind).title << ", " << requestedText(report) << ", "
      << report.request.tolerance << " % resistors (" << report.table << ")\n";
  for (const Part& part : report.parts) {
    out << "  " << padRight(std::string(textOf(part.name)), 4)
        << padRight(engineering(part.value, part.isResistor() ? "Ω" : "F"), 14) << "panel "
        << part.panel << "\n";
  }
  const auto line = [&out](std::string_view label, const std::string& value,
                           const std::string& note = {}) {
    // The value is padded only when a note follows, so lines without one carry no trailing blanks.
    out << "  " << padRight(std::string(label), 18) << (note.empty() ? value : padRight(value, 14))
        << note << "\n";
  };
  // Each figure on its line, its error from the request beside it, or the figure that joins
  // its line ("sections unloaded 1.6 kHz to 5.03 kHz").
  const std::vector<AchievedFigure>& achieved = report.achieved;
  for (std::size_t i = 0; i < achieved.size(); ++i) {
    const FigureInfo& info = *achieved[i].info;
    // A joining figure has no line of its own. It is printed only if it comes right after a figure
    // without a request, because the error note takes precedence, so the order of `achieved`
    // matters.
    if (!info.joinsLine.empty()) continue;
    std::string note;
    if (info.requested != Requested::none) {
      note = signedPercent(achieved[i].errorPercent);
    } else if (i + 1 < achieved.size() && !achieved[i + 1].info->joinsLine.empty()) {
      note = std::string(achieved[i + 1].info->joinsLine) + figureText(achieved[i + 1]);
    }
    line(info.title, figureText(achieved[i]), note);
  }
  return out.str();
}

nlohmann::ordered_json jsonReport(const DesignReport& report) {
  nlohmann::ordered_json json;
  // The ordered type keeps keys in the order they are inserted, so the order of these statements
  // is the order of the output.
  json["kind"] = nameOf(report.request.kind);
  nlohmann::ordered_json requested;
  if (kindInfo(report.request.kind).frequencies == 2) {
    requested["lower_hz"] = asWritten(report.lowerCutoff);
    requested["upper_hz"] = asWritten(report.upperCutoff);
  } else {
    requested["cutoff_hz"] = asWritten(report.cutoff);
  }
  json["requested"] = requested;
  json["tolerance_percent"] = report.request.tolerance;
  json["table"] = report.table;
  // Made an object from the start: with no parts it would otherwise be written as null instead of
  // {}.
  nlohmann::ordered_json parts = nlohmann::ordered_json::object();
  for (const Part& part : report.parts) {
    parts[std::string(textOf(part.name))] = {
        {part.isResistor() ? "ohms" : "farads", asWritten(part.value)}, {"panel", part.panel}};
  }
  json["parts"] = parts;
  nlohmann::ordered_json achieved;
  for (const WrittenFigure& written : writtenFigures(networkOf(report.request.kind))) {
    // `written.figure` is a place in `achieved`, so the report must hold its figures in the
    // network's order. One figure may be written twice, as its value and as its error.
    const AchievedFigure& figure = report.achieved[written.figure];
    if (written.error) {
      achieved[written.key] = asDouble(figure.errorPercent);
    } else if (figure.info->form == FigureForm::depth && isExactNull(figure.value)) {
      // Null also covers a depth of minus infinity, for which JSON has no number; csvRow turns it
      // into an empty field.
      achieved[written.key] = nullptr;
    } else {
      achieved[written.key] = asDouble(figure.value);
    }
  }
  json["achieved"] = achieved;
  return json;
}

std::string csvHeader() {
  std::string header =
      "kind,requested_cutoff_hz,requested_lower_hz,requested_upper_hz,tolerance_percent,table";
  for (const PartName part : kPartNames) {
    const std::string name(textOf(part));
    // Two columns for each part of any kind, in the order of kPartNames, which csvRow and
    // csvFailureRow rely on.
    header += "," + name + (isResistor(part) ? "_ohms," : "_farads,") + name + "_panel";
  }
  for (std::string_view column : achievedColumns()) header += "," + std::string(column);
  return header + ",error";
}

std::string csvRow(const DesignReport& report) {
  const nlohmann::ordered_json json = jsonReport(report);
  const auto field = [](const nlohmann::ordered_json& object, std::string_view key) {
    // A missing key and a null both give an empty field, so a kind without some column needs no
    // case of its own.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::string();
    if (found->is_string()) return csvField(found->get<std::string>());
    return found->is_number_float() ? shortestText(found->get<double>()) : found->dump();
  };
  std::string row = std::string(nameOf(report.request.kind));
  // The order is that of the header. A design fills either the first of the three or the last two,
  // and the others stay empty.
  for (std::string_view key : {"cutoff_hz", "lower_hz", "upper_hz"}) {
    row += "," + field(json["requested"], key);
  }
  row += "," + std::to_string(report.request.tolerance) + "," + csvField(report.table);
  for (const PartName name : kPartNames) {
    const auto part = json["parts"].find(textOf(name));
    if (part == json["parts"].end()) {
      // Each comma opens a field, so two commas hold the places of the value and the panel.
      row += ",,";
    } else {
      row += "," + field(*part, isResistor(name) ? "ohms" : "farads") + "," + field(*part, "panel");
    }
  }
  for (std::string_view column : achievedColumns()) row += "," + field(json["achieved"], column);
  // The last comma opens the error column, left empty for a design that worked.
  return row + ",";
}

std::string csvFailureRow(std::string_view kind, std::string_view frequency, std::string_view upper,
                          std::string_view tolerance, std::string_view message) {
  const std::optional<FilterKind> named = filterKindNamed(kind);
  // The kind is raw text and may be unknown; its frequency then goes into the cutoff column, as
  // for a filter with one frequency.
  const bool bandPass = named && kindInfo(*named).frequencies == 2;
  std::string row = failureField(kind) + "," + (bandPass ? "" : failureField(frequency)) + "," +
                    (bandPass ? failureField(frequency) : "") + "," + failureField(upper) + "," +
                    failureField(tolerance) + ",";
  // The comma after the tolerance has already opened the table's field, so these commas open one
  // empty field for each part and achieved column, and the one before the message opens the error
  // column.
  const std::size_t empty = kPartNames.size() * 2 + achievedColumns().size();
  row.append(empty, ',');
  return row + "," + failureField(message);
}

std::string spiceNetlist(const DesignReport& report) {
  std::ostringstream out;
  // SPICE takes the first line of a netlist as its title, so this line must stay first. With a
  // source of 1 V AC, the voltage at out is the gain itself.
  out << "* tolvanek design " << nameOf(report.request.kind) << ": " << requestedText(report)
      << ", " << report.request.tolerance << " % resistors\n"
      << "* the source drives node in with 1 V, node out is left open\n"
      << "V1 in 0 DC 0 AC 1\n";
  const Network& network = networkOf(report.request.kind);
  for (const SpiceElement& element : network.spiceElements) {
    // Plain numbers are needed here: engineering would write a megohm with "M", which SPICE reads
    // as milli.
    out << textOf(element.part) << " " << element.from << " " << element.to << " "
        << shortestText(partValue(report, element.part)) << "\n";
  }
  std::vector<long double> figures;
  // Passed in the order of `achieved`, which is the order the network's analysis must expect.
  for (const AchievedFigure& figure : report.achieved) figures.push_back(figure.value);
  const SpiceAnalysis analysis = network.spiceAnalysis(figures);
  const std::string sweep = ".ac " + std::string(analysis.spacing) + " " +
                            std::to_string(analysis.points) + " " + number(analysis.from) + " " +
                            number(analysis.to) + "\n";
  std::string measures;
  // The prelude goes ahead of the ppm lines, so what it sets up is there when they run.
  std::string control(analysis.prelude);
  for (const SpiceMeasure& measure : analysis.measures) {
    // A stated measure becomes a .meas line of the netlist, one with a reported value adds ppm
    // lines to the control block; a measure may do either or both.
    if (measure.stated) {
      measures += ".meas ac " + std::string(measure.name) + " ";
      switch (measure.how) {
        case SpiceMeasure::How::when:
          measures += "when " + spiceCondition(measure);
          break;
        case SpiceMeasure::How::min:
          measures += "min " + std::string(measure.signal);
          break;
        case SpiceMeasure::How::max:
          measures += "max " + std::string(measure.signal);
          break;
      }
      measures += "\n";
    }
    if (measure.reported)
      control += ppmLines(measure.name, *measure.reported, spiceCondition(measure));
  }
  // `run` must come before the control text, whose vectors and measures work on the sweep's
  // results, and `quit` after it ends the simulator instead of leaving it at its prompt.
  out << ".save v(out)\n"
      << sweep << measures << ".control\nrun\n"
      << control << "quit\n.endc\n.end\n";
  return out.str();
}

}  // namespace tolvanek
