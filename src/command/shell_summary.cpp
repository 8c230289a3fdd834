// The summary the terminal leaves in the shell, from the design state the results panel
// showed; its figures come from the same report as the design command's.

#include "command/shell_summary.h"

#include <vector>

#include "command/filter_design.h"
#include "command/number_text.h"

namespace tolvanek {
namespace {

// The columns a UTF-8 text takes: one for every character.
std::size_t columnsOf(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

}  // namespace

std::string achievedText(const DesignState& state) {
  DesignRequest request;
  request.kind = state.kind.value_or(FilterKind::lowPass);
  const DesignReport report = reportOfState(request, state, {});
  // "cutoff 994.718 Hz", "edges 250 Hz to 4 kHz": the figures that meet the request.
  std::string text(networkOf(request.kind).summary);
  std::string_view joiner = " ";
  for (const AchievedFigure& figure : report.achieved) {
    if (figure.info->requested == Requested::none) continue;
    text += std::string(joiner) + engineering(figure.value, "Hz");
    joiner = " to ";
  }
  return text;
}

std::string shellSummary(const ShownDesign& shown, std::size_t width) {
  // The words that stay together: the heading, each part with its comma, what they achieve.
  std::vector<std::string> pieces{"tolvanek: " + shown.heading + ":"};
  for (std::size_t i = 0; i < shown.parts.size(); ++i) {
    pieces.push_back(shown.parts[i] + (i + 1 < shown.parts.size() ? "," : ""));
  }
  pieces.push_back("(" + achievedText(shown.state) + " with these parts)");

  const std::string indent = "  ";
  std::string text;
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty() && columnsOf(line) + 1 + columnsOf(piece) > width) {
      text += line + '\n';
      line = indent;
    }
    line += (line.empty() || line == indent ? "" : " ") + piece;
  }
  return text + line + '\n';
}

}  // namespace tolvanek
