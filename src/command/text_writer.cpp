// The text report: the design's summary in aligned columns and engineering units, then the
// loading correction, the spread table, the alternatives and the plot's file.

#include <algorithm>
#include <cstddef>
#include <ostream>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {

// Text already as wide as the column comes back unchanged, neither cut nor followed by a blank, so
// a column must be wider than its longest text to keep a gap.
std::string padRight(std::string text, std::size_t width) {
  // Widths count characters: the multibyte signs (Ω, µ) take one column each.
  std::size_t columns = 0;
  // In UTF-8 the bytes of the form 10xxxxxx continue a character, so counting the others counts
  // characters: the two bytes of Ω add one column.
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

// Copies the text once from left to right, writing Ohm for the ohm sign and u for either micro
// sign, and takes the extra letters' width out of later padding so that columns stay aligned. "402
// Ω" padded to 14 columns has nine blanks after it; "402 Ohm" keeps seven and is still 14 wide.
// Other characters, multibyte ones included, pass through byte by byte.
std::string withAsciiSigns(std::string_view text) {
  static constexpr std::string_view kOhm = "\u03A9", kMicro = "\u00B5", kMu = "\u03BC";
  std::string out;
  out.reserve(text.size());
  // The columns the letters took on this line beyond the signs, not yet given back.
  std::size_t owed = 0;
  const auto blanksAt = [&text](std::size_t at) {
    std::size_t blanks = 0;
    while (at + blanks < text.size() && text[at + blanks] == ' ') ++blanks;
    return blanks;
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(kOhm)) {
      out += "Ohm";
      at += kOhm.size();
      // A padded column stays as wide: the two more letters take two of its blanks, as long
      // as one is left between the columns; an ohm sign inside a column ("2 x 1 kΩ in
      // parallel") takes them from the padding that follows it on the line.
      if (blanksAt(at) >= 3) {
        // These are blanks of the input, skipped without being copied. At least three are
        // required, so one or more remains.
        at += 2;
      } else {
        // Too few blanks follow to pay at once, as before "in parallel", so the debt waits for a
        // wider gap on the same line.
        owed += 2;
      }
    } else if (owed > 0 && text[at] == ' ' && (at == 0 || text[at - 1] != ' ') &&
               blanksAt(at) >= 3) {
      // Only the first blank of a run gets here, otherwise the rest of the run would be charged
      // again. One blank is kept: with 4 owed and a run of three, two are taken and two stay owed
      // for the next gap.
      const std::size_t taken = std::min(owed, blanksAt(at) - 1);
      owed -= taken;
      at += taken;
    } else if (text[at] == '\n') {
      // Alignment matters within a line only, so a debt that found no padding is dropped and does
      // not shift the next line.
      owed = 0;
      out += text[at++];
    } else if (rest.starts_with(kMicro) || rest.starts_with(kMu)) {
      out += 'u';
      at += 2;  // either is two bytes
    } else {
      out += text[at++];
    }
  }
  return out;
}

// Takes the cutoffs from the report, not from the request. The netlists' title line uses this text
// too, so a change here shows in both outputs.
std::string requestedText(const DesignReport& report) {
  if (kindInfo(report.request.kind).frequencies == 2) {
    return engineering(report.lowerCutoff, "Hz") + " to " + engineering(report.upperCutoff, "Hz");
  }
  return engineering(report.cutoff, "Hz");
}

// The load has four forms: a resistance, a resistance in parallel with a capacitance, a
// capacitance alone, or "open" when neither is there. A capacitance of 0 counts as absent. The
// netlists quote this text in a comment line, so it must stay on one line.
std::string circuitText(const Circuit& circuit) {
  std::string text = "source " + engineering(circuit.sourceOhms, "Ω") + ", load ";
  if (circuit.loadOhms) {
    text += engineering(*circuit.loadOhms, "Ω");
    if (circuit.loadFarads > 0) text += " in parallel with " + engineering(circuit.loadFarads, "F");
  } else {
    text += circuit.loadFarads > 0 ? engineering(circuit.loadFarads, "F") : "open";
  }
  return text;
}

namespace {

// A frequency, or a level in decibels that may be an exact null.
std::string figureText(const FigureInfo& figure, long double value) {
  return isDecibels(figure) ? decibelText(value) : engineering(value, "Hz");
}

// Writes the heading, the parts, then the achieved figures. The gain, circuit and warning lines
// follow only for a request that gives a circuit.
void writeDesignText(const DesignReport& report, std::ostream& out) {
  out << kindInfo(report.request.kind).title << ", " << requestedText(report) << ", "
      << report.request.tolerance << " % resistors (" << report.table << ")\n";
  // Each part appears twice: its precise value in engineering units, then the text of the panel.
  for (const Part& part : report.parts) {
    out << "  " << padRight(std::string(textOf(part.name)), 4)
        << padRight(engineering(part.precise, part.isResistor() ? "Ω" : "F"), 14) << "panel "
        << part.panel << "\n";
  }
  const auto line = [&out](std::string_view label, const std::string& value,
                           const std::string& note = {}) {
    // The value is padded only when a note follows, so that lines without one do not end in
    // blanks.
    out << "  " << padRight(std::string(label), 18) << (note.empty() ? value : padRight(value, 14))
        << note << "\n";
  };
  // Each figure on its line, its error from the request beside it, or the figure that joins
  // its line ("sections unloaded 1.6 kHz to 5.03 kHz").
  const std::vector<AchievedFigure>& achieved = report.achieved;
  // A figure that joins a line is skipped on its own turn and printed as the note of the figure
  // just before it. It must therefore directly follow its host in the list, and the host must have
  // no requested value, because the error from the request takes the note first.
  for (std::size_t i = 0; i < achieved.size(); ++i) {
    const FigureInfo& info = *achieved[i].info;
    if (!info.joinsLine.empty()) continue;
    std::string note;
    if (info.requested != Requested::none) {
      note = signedPercent(achieved[i].errorPercent);
    } else if (i + 1 < achieved.size() && !achieved[i + 1].info->joinsLine.empty()) {
      const AchievedFigure& joined = achieved[i + 1];
      note = std::string(joined.info->joinsLine) + figureText(*joined.info, joined.value);
    }
    line(info.title, figureText(info, achieved[i].value), note);
  }
  if (!report.request.circuit.given) return;
  if (report.passbandGainDb) line("passband gain", decibelText(*report.passbandGainDb));
  out << "Circuit: " << circuitText(report.request.circuit) << "\n";
  for (const std::string& warning : report.warnings) out << "Warning: " << warning << "\n";
}

// The choice's figures carry no names of their own: entry f is described by model.figures[f], so
// the model passed in must list its figures in the order the choice was worked out in.
std::string choiceFigures(const Choice& choice, const SpreadModel& model,
                          const DesignReport& report) {
  std::string text;
  for (std::size_t f = 0; f < choice.figures.size(); ++f) {
    const FigureInfo& figure = *model.figures[f];
    if (figure.form == FigureForm::gain) continue;  // what a choice moves are its frequencies
    if (!text.empty()) text += ", ";
    text += std::string(figure.title) + " " + figureText(figure, choice.figures[f]);
    // The error is added only for a figure the request sets a value for; the others stand alone.
    if (const auto requested = requestedFor(figure, report)) {
      text += " (" + signedPercent(errorPercent(choice.figures[f], *requested)) + ")";
    }
  }
  return text;
}

std::string degreesText(long double degrees) {
  return significantDigits(static_cast<double>(degrees), 4) + " degrees";
}

// The further figures, "none" where the network has no such figure, then the gain and phase at
// each frequency asked for.
void writeFurtherText(const ReportRecord& a, std::ostream& out) {
  const auto line = [&out](std::string_view label, const std::string& value,
                           const std::string& note = {}) {
    out << "  " << padRight(std::string(label), 18) << (note.empty() ? value : padRight(value, 14))
        << note << "\n";
  };
  if (a.analysis.furtherFigures) {
    out << "More figures\n";
    const std::span<const ExtraFigureInfo> extra = networkOf(a.design.request.kind).extraFigures;
    // The extra values match the network's list by index, so the record must hold an entry for
    // each listed figure, an empty one where the network has none.
    for (std::size_t i = 0; i < extra.size(); ++i) {
      std::string value = "none";
      if (const std::optional<long double> v = a.extra[i]) {
        // The measure decides the unit. There is no default case, so a new measure needs a case
        // here, or its value would print as "none".
        switch (extra[i].measure) {
          case ExtraMeasure::phaseAt:
          case ExtraMeasure::stopLowerPhase:
          case ExtraMeasure::stopUpperPhase:
            value = degreesText(*v);
            break;
          case ExtraMeasure::stopLowerHz:
          case ExtraMeasure::stopUpperHz:
          case ExtraMeasure::stopBandwidthHz:
            value = engineering(*v, "Hz");
            break;
          case ExtraMeasure::stopQ:
            value = significantDigits(static_cast<double>(*v), 6);
            break;
          case ExtraMeasure::riseTime:
          case ExtraMeasure::fallTime:
            value = engineering(*v, "s");
            break;
        }
      }
      line(extra[i].title, value);
    }
  }
  // These points do not depend on the further figures: either block can appear without the other.
  if (a.at.empty()) return;
  out << "Gain and phase\n";
  for (const GainAndPhase& point : a.at) {
    line(engineering(point.hertz, "Hz"), decibelText(point.gainDb), degreesText(point.phaseDeg));
  }
}

// What the alternatives are judged by, in words.
std::string judgedByText(const Alternatives& alternatives) {
  // The judgement comes as a key, and any key other than the two tested here reads as the cutoff's
  // error. A new key needs its own words.
  if (alternatives.judgedBy == "gain_at_request_db")
    return "the gain at " + engineering(alternatives.requestHz, "Hz");
  if (alternatives.judgedBy == "larger_edge_error_percent") return "the farther edge's error";
  return "the cutoff's error";
}

// The part a choice brings along: " with R3 1.62 kΩ".
std::string withText(const Choice& choice) {
  // More than one value means that the part is itself a combination, so its total resistance is
  // added after the description; for a single value the description is enough.
  std::string text;
  for (const Choice& part : choice.with) {
    text += " with " + std::string(textOf(choice.withName)) + " " + part.description;
    if (part.values.size() > 1) text += " = " + engineering(part.ohms, "Ω");
  }
  return text;
}

// A choice's improvement on the design's own parts beside its tolerance band, on a line.
std::string improvementText(const Improvement& i, const Alternatives& alternatives) {
  // The indent is two deeper than that of the neighbour and pair lines, under which this line
  // stands.
  std::string text = "      ";
  // Positive means better than the design's own parts. A negative value is negated before
  // printing, since the word "worse" already carries the sign.
  const double better = i.betterBy();
  // The same fields hold different things in the two forms. By gain, achieved, own and band are
  // levels in decibels, the band being the worst corner's gain; otherwise they are errors in
  // percent, and the band is a width to either side.
  if (i.byGain) {
    text += "gain at " + engineering(alternatives.requestHz, "Hz") + " " + decibelText(i.achieved) +
            " against the design's " + decibelText(i.own) + ": ";
    const std::string corner = "its worst corner gives " + decibelText(i.band);
    // Without an improvement there is nothing to weigh against the tolerances, so the band is only
    // stated, with no verdict on whether the gain lies within it.
    if (!(better > 0)) {
      text += (better == 0 ? "no better" : "worse by " + significantDigits(-better, 4) + " dB") +
              "; " + corner;
    } else {
      text += "better by " + significantDigits(better, 4) + " dB, " +
              (i.withinBand() ? "within the tolerance band: " : "beyond the tolerance band: ") +
              corner;
    }
    return text + "\n";
  }
  text += "error " + significantDigits(i.achieved, 4) + " % against the design's " +
          significantDigits(i.own, 4) + " %: ";
  const std::string band = "the tolerance band \u00B1" + significantDigits(i.band, 4) + " %";
  // The same order as in the gain form: a tie is told apart from a loss first, and only a real
  // improvement is compared with the band.
  if (!(better > 0)) {
    text += (better == 0 ? "no better" : "worse by " + significantDigits(-better, 4) + " points") +
            "; " + band;
  } else {
    text += "better by " + significantDigits(better, 4) + " points, " +
            (i.withinBand() ? "less than " : "more than ") + band;
  }
  return text + "\n";
}

}  // namespace

// The design's own block is written for every record; each later block appears only when the
// record holds it or the options ask for it. The order matters to the reader, as the loading
// correction speaks of "the parts above".
void writeTextReport(const ReportRecord& a, std::ostream& out) {
  const DesignReport& report = a.design;
  writeDesignText(report, out);
  if (a.analysis.sets.given) out << partSetsText(a.analysis.sets, report.table) << "\n";
  writeFurtherText(a, out);
  // The exact values are those before snapping, so they differ in general from the R1 and R2
  // listed in the design block.
  if (a.exact) {
    out << "Loading corrected: exact R1 " << engineering(a.exact->r1, "Ω") << " and R2 "
        << engineering(a.exact->r2, "Ω")
        << " put the loaded edges on the request; the parts above are those snapped\n";
  }
  if (a.spread) {
    // A corner puts each part at one end of its tolerance, so the number of corners doubles with
    // every part: four parts give 1u << 4 = 16.
    const Spread& s = *a.spread;
    out << "Spread: resistors " << report.request.tolerance << " %, capacitors "
        << significantDigits(a.analysis.capacitorTolerance, 6) << " %; worst case over "
        << (1u << s.model.parts.size()) << " corners, " << a.analysis.samples << " samples (seed "
        << a.analysis.seed << ")\n";
    // Wide enough for "an exact null" and a gap of three before the next column.
    constexpr std::size_t width = 16;
    // The headings and the rows below share these widths and must change together. The last column
    // is not padded, so no line ends in blanks.
    out << "  " << padRight("", 18) << padRight("nominal", width)
        << padRight("lowest corner", width) << padRight("highest corner", width)
        << padRight("5 %", width) << padRight("50 %", width) << "95 %\n";
    bool depth = false;
    // The nominal values, corners and percentiles are all indexed like the model's figures.
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& figure = *s.model.figures[f];
      // Once a figure without a lowest corner has been seen this stays true, and it selects the
      // footnote under the table.
      depth = depth || !hasLowestCorner(figure);
      out << "  " << padRight(std::string(figure.title), 18)
          << padRight(figureText(figure, s.nominal[f]), width)
          << padRight(hasLowestCorner(figure) ? figureText(figure, s.worst[f].lowest) : "-", width)
          << padRight(figureText(figure, s.worst[f].highest), width)
          << padRight(figureText(figure, s.percentiles[f].p5), width)
          << padRight(figureText(figure, s.percentiles[f].p50), width)
          << figureText(figure, s.percentiles[f].p95) << "\n";
    }
    // There is one footnote for the whole table. A single depth among the figures is enough to
    // replace the explanation of the percentiles with the one for its dash.
    out << "  (lowest and highest over every corner; "
        << (depth ? "a depth's highest is its shallowest, and its deepest lies between corners)\n"
                  : "5 %, 50 %, 95 %: the share of the samples below each point)\n");
  }
  if (a.alternatives) {
    // Built for its list of figures only, which choiceFigures reads for titles and forms. The
    // tolerances of 0 do not reach the output; the bands printed below come from the alternatives
    // themselves.
    const SpreadModel model = spreadModelOf(partsOf(report), 0, 0);
    const Alternatives& alternatives = *a.alternatives;
    out << "Alternatives (" << report.table << "), judged by " << judgedByText(alternatives)
        << "; tolerance bands over every corner of "
        << significantDigits(alternatives.resistorTolerance, 6) << " % resistors and "
        << significantDigits(alternatives.capacitorTolerance, 6) << " % capacitors\n";
    // The chosen value's error here is measured from the exact target resistance, not from a
    // frequency.
    for (const ResistorAlternatives& r : alternatives.resistors) {
      const std::string name = resistorNames(report.request.kind, r.name);
      out << "  " << name << " " << engineering(r.chosen, "Ω") << ", "
          << (r.corrected ? "loading-corrected exact " : "exact ") << engineering(r.target, "Ω")
          << " (" << signedPercent(errorPercent(r.chosen, r.target)) << ")\n";
      // The neighbour and the pair are each optional. improvementText ends its own line, so no
      // line feed follows it in any of these blocks.
      if (r.otherNeighbour) {
        out << "    other neighbour " << r.otherNeighbour->description
            << withText(*r.otherNeighbour) << ": "
            << choiceFigures(*r.otherNeighbour, model, report) << "\n"
            << improvementText(r.otherNeighbour->improvement, alternatives);
      }
      // A pair also shows its total and that total's error from the target, because its
      // description names the two resistors and not what they make together.
      if (r.bestPair) {
        out << "    best pair " << r.bestPair->description << " = "
            << engineering(r.bestPair->ohms, "Ω") << " ("
            << signedPercent(errorPercent(r.bestPair->ohms, r.target)) << ")"
            << withText(*r.bestPair) << ": " << choiceFigures(*r.bestPair, model, report) << "\n"
            << improvementText(r.bestPair->improvement, alternatives);
      }
    }
    // This choice belongs to the design as a whole, so it stands after the loop at the indent of a
    // resistor's line.
    if (const auto& pair = alternatives.parallelPair) {
      out << "  " << parallelPairTitle(report.request.kind, ' ') << ", " << pair->description
          << " = " << engineering(pair->ohms, "Ω") << ": " << choiceFigures(*pair, model, report)
          << "\n"
          << improvementText(pair->improvement, alternatives);
    }
  }
  // An empty path means that no plot was asked for.
  if (!a.analysis.plot.empty()) out << "Plot: " << a.analysis.plot.string() << "\n";
  if (a.search) writeSearchText(*a.search, out);
}

}  // namespace tolvanek
