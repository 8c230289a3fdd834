// The results screen of each filter kind as the terminal's character cells, against golden
// renderings (the character, ink and paper of every cell), and the cells kept from frame to
// frame against a conversion of the whole screen.
//
// Each tests/data/golden/NAME.keys has its cells in tests/data/terminal-cells/NAME.cells: 30
// lines of 80 characters, a blank line, then 30 lines of 80 colour pairs (ink, paper) in hex.
// To write them again after a deliberate change, run the test with
// TOLVANEK_WRITE_CELLS=1 and look at the files (and the terminal) before committing them.
//
// The wiring the cells show is traced as an engineer reads line drawing, into the nets of each
// kind's circuit, at every terminal height the screen is fitted to.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "platform/key_names.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/graphics_image.h"
#include "platform/terminal/row_fitting.h"
#include "support/headless_run.h"
#include "support/terminal_pictures.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::linesOf;

namespace fs = std::filesystem;

const fs::path kKeys = fs::path(TOLVANEK_TEST_DATA) / "golden";
const fs::path kCells = fs::path(TOLVANEK_TEST_DATA) / "terminal-cells";

// Keys from a script; every screen the program shows is kept, the keys of an entry included.
class RecordingPlatform final : public Platform {
 public:
  explicit RecordingPlatform(const std::string& script) {
    for (const ScriptedKey& key : parseKeyScript(script)) {
      if (key) keys_.push_back(*key);
    }
  }
  void show(const ScreenModel& screen, WaitReason) override { shown.push_back(screen); }
  Key nextKey() override {
    if (next_ == keys_.size()) throw ProgramEnd{3, {}, "key script ran out"};
    return keys_[next_++];
  }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}

  std::vector<ScreenModel> shown;

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

std::vector<ScreenModel> screensOf(const std::string& script) {
  RecordingPlatform platform(script);
  HostFileSystem files;
  Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
  program.run();
  return platform.shown;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The cells in the golden files' form.
std::string cellsText(const std::vector<GraphicsCell>& cells) {
  std::ostringstream text;
  for (int row = 0; row < kGraphicsRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      text << utf8(cells[static_cast<std::size_t>(row * kColumns + column)].character);
    }
    text << '\n';
  }
  text << '\n';
  const char* hex = "0123456789abcdef";
  for (int row = 0; row < kGraphicsRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const GraphicsCell& cell = cells[static_cast<std::size_t>(row * kColumns + column)];
      text << hex[cell.foreground & 15] << hex[cell.background & 15];
    }
    text << '\n';
  }
  return text.str();
}

std::vector<std::string> designNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kKeys)) {
    if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The first graphics screen a key script shows: its results screen.
ScreenModel resultsScreenOf(const std::string& name) {
  for (const ScreenModel& screen : screensOf(testing::readFile(kKeys / (name + ".keys")))) {
    if (screen.mode == DisplayMode::graphics) return screen;
  }
  ADD_FAILURE() << name << ".keys shows no results screen";
  return {};
}

// A design of each kind, with keys typed and rubbed out at each results prompt.
std::string designsTypedAtThePrompt() {
  std::string script = "\n";  // past the title screen
  for (const std::string& name : designNames()) {
    // A golden script is the title's Enter, a design, Enter at the prompt and 5 at the menu.
    const std::string keys = testing::readFile(kKeys / (name + ".keys"));
    const std::size_t end = keys.rfind("\n\n5");
    EXPECT_NE(end, std::string::npos) << name;
    script += keys.substr(1, end) + "R1 =<Backspace><Backspace>x\n";
  }
  script += "5\n";
  return script;
}

class GoldenCells : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCells, ResultsScreenMatchesInEveryCell) {
  const std::string got = cellsText(graphicsCells(resultsScreenOf(GetParam())));
  const fs::path golden = kCells / (GetParam() + ".cells");
  if (std::getenv("TOLVANEK_WRITE_CELLS")) {
    fs::create_directories(kCells);
    std::ofstream(golden, std::ios::binary) << got;
  }
  const std::vector<std::string> want = linesOf(testing::readFile(golden));
  const std::vector<std::string> have = linesOf(got);
  ASSERT_EQ(want.size(), have.size()) << golden << " is missing or cut short";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const bool colours = i > static_cast<std::size_t>(kGraphicsRows);
    const std::size_t row = colours ? i - kGraphicsRows : i + 1;
    EXPECT_EQ(have[i], want[i]) << (colours ? "colours of row " : "characters of row ") << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, GoldenCells, ::testing::ValuesIn(designNames()),
                         testing::parameterName);

// --- The wiring the cells show -------------------------------------------------------------

constexpr int kLeftArm = 1;
constexpr int kRightArm = 2;
constexpr int kUpArm = 4;
constexpr int kDownArm = 8;

// The sides a box-drawing line leaves its cell by; 0 for anything else.
int armsOf(char32_t c) {
  switch (c) {
    case U'─':
      return kLeftArm | kRightArm;
    case U'│':
      return kUpArm | kDownArm;
    case U'┌':
      return kRightArm | kDownArm;
    case U'┐':
      return kLeftArm | kDownArm;
    case U'└':
      return kUpArm | kRightArm;
    case U'┘':
      return kUpArm | kLeftArm;
    case U'├':
      return kUpArm | kDownArm | kRightArm;
    case U'┤':
      return kUpArm | kDownArm | kLeftArm;
    case U'┬':
      return kLeftArm | kRightArm | kDownArm;
    case U'┴':
      return kLeftArm | kRightArm | kUpArm;
    case U'┼':
      return kLeftArm | kRightArm | kUpArm | kDownArm;
    default:
      return 0;
  }
}

int opposite(int arm) {
  return arm == kLeftArm    ? kRightArm
         : arm == kRightArm ? kLeftArm
         : arm == kUpArm    ? kDownArm
                            : kUpArm;
}

// The shown rows of the cells as a grid: the drawing's characters, and the words of printed
// text (the labels) apart from them.
struct CellGrid {
  std::vector<std::u32string> drawing;  // a blank where text is printed
  struct Word {
    int row;
    int first;
    int last;
    std::string text;
  };
  std::vector<Word> words;

  int rows() const { return static_cast<int>(drawing.size()); }
  char32_t at(int row, int column) const {
    return row < 0 || row >= rows() || column < 0 || column >= kColumns
               ? U' '
               : drawing[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
};

CellGrid gridOf(const ScreenModel& screen, const std::vector<int>& rows) {
  const std::vector<GraphicsCell> cells = graphicsCells(screen);
  CellGrid grid;
  for (const int row : rows) {
    std::u32string line;
    std::string word;
    for (int column = 1; column <= kColumns + 1; ++column) {
      const bool printed = column <= kColumns && screen.graphicsCode(row, column) != 0 &&
                           printedColourOf(screen, row, column).has_value();
      const char32_t c =
          column <= kColumns
              ? cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)].character
              : U' ';
      if (column <= kColumns) line += printed ? U' ' : c;
      if (printed && c != U' ' && c < 0x80) {
        word += static_cast<char>(c);
      } else if (!word.empty()) {
        const int last = column - 2;
        grid.words.push_back({grid.rows(), last - static_cast<int>(word.size()) + 1, last, word});
        word.clear();
      }
    }
    grid.drawing.push_back(line);
  }
  return grid;
}

bool isPartCell(char32_t c) {
  return c == U'/' || c == U'\\' || c == U'=';
}

// The nets the cells' lines make, each as the sorted names of what it joins (a part's name
// once for each of its ends on the net, In, Out, GND), sorted and joined by "; ", then any
// line that goes nowhere and any character that is no part of a wiring.
std::string tracedNetlist(const CellGrid& grid) {
  const int rows = grid.rows();
  const auto index = [](int row, int column) { return row * kColumns + column; };
  std::vector<int> parent(static_cast<std::size_t>(rows * kColumns));
  std::iota(parent.begin(), parent.end(), 0);
  const auto find = [&parent](int cell) {
    while (parent[static_cast<std::size_t>(cell)] != cell) {
      cell = parent[static_cast<std::size_t>(cell)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(cell)])];
    }
    return cell;
  };
  const auto join = [&](int a, int b) { parent[static_cast<std::size_t>(find(a))] = find(b); };
  const int dRow[9] = {0, 0, 0, 0, -1, 0, 0, 0, 1};
  const int dColumn[9] = {0, -1, 1, 0, 0, 0, 0, 0, 0};
  std::vector<std::string> problems;
  const auto where = [](int row, int column) {
    return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
  };

  // Grounds: `─┴─` with a lone `─` under the `┴`.
  std::vector<bool> ground(parent.size());     // the bars
  std::vector<bool> groundTop(parent.size());  // the `┴`, which joins only the lead
  int firstGround = -1;
  for (int row = 0; row + 1 < rows; ++row) {
    for (int column = 2; column + 2 < kColumns; ++column) {
      if (grid.at(row, column) != U'┴' || grid.at(row, column - 1) != U'─' ||
          grid.at(row, column + 1) != U'─' || grid.at(row + 1, column) != U'─' ||
          (armsOf(grid.at(row, column - 2)) & kRightArm) ||
          (armsOf(grid.at(row, column + 2)) & kLeftArm) ||
          (armsOf(grid.at(row + 1, column - 1)) & kRightArm) ||
          (armsOf(grid.at(row + 1, column + 1)) & kLeftArm) ||
          (armsOf(grid.at(row + 2, column)) & kUpArm)) {
        continue;
      }
      for (const int cell :
           {index(row, column - 1), index(row, column + 1), index(row + 1, column)}) {
        ground[static_cast<std::size_t>(cell)] = true;
      }
      groundTop[static_cast<std::size_t>(index(row, column))] = true;
      if (firstGround >= 0) join(index(row, column), firstGround);
      firstGround = index(row, column);
    }
  }
  // A capacitor across a wire going along: `┤├`.
  const auto leftPlate = [&](int row, int column) {
    return grid.at(row, column) == U'┤' && grid.at(row, column + 1) == U'├';
  };
  const auto rightPlate = [&](int row, int column) {
    return grid.at(row, column) == U'├' && grid.at(row, column - 1) == U'┤';
  };
  // The arms a cell joins by: a plate's only towards its wire, a dot's and a terminal's towards
  // every neighbour.
  const auto armsAt = [&](int row, int column) {
    if (ground[static_cast<std::size_t>(index(row, column))]) return 0;
    if (groundTop[static_cast<std::size_t>(index(row, column))]) return kUpArm;
    if (leftPlate(row, column)) return kLeftArm;
    if (rightPlate(row, column)) return kRightArm;
    const char32_t c = grid.at(row, column);
    if (c == U'•' || c == U'o') return kLeftArm | kRightArm | kUpArm | kDownArm;
    return armsOf(c);
  };
  // Parts: touching cells of one kind of figure, the pair of plates one part.
  std::vector<int> partOf(parent.size(), -1);
  std::vector<std::vector<std::pair<int, int>>> parts;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const char32_t c = grid.at(row, column);
      if (leftPlate(row, column)) {
        partOf[static_cast<std::size_t>(index(row, column))] =
            partOf[static_cast<std::size_t>(index(row, column + 1))] =
                static_cast<int>(parts.size());
        parts.push_back({{row, column}, {row, column + 1}});
        continue;
      }
      if (!isPartCell(c) || partOf[static_cast<std::size_t>(index(row, column))] >= 0) continue;
      const bool slashes = c != U'=';
      std::vector<std::pair<int, int>> cells = {{row, column}};
      partOf[static_cast<std::size_t>(index(row, column))] = static_cast<int>(parts.size());
      for (std::size_t next = 0; next < cells.size(); ++next) {
        for (const int arm : {kLeftArm, kRightArm, kUpArm, kDownArm}) {
          const int r = cells[next].first + dRow[arm];
          const int k = cells[next].second + dColumn[arm];
          const char32_t n = grid.at(r, k);
          if (!isPartCell(n) || (n != U'=') != slashes ||
              partOf[static_cast<std::size_t>(index(r, k))] >= 0) {
            continue;
          }
          partOf[static_cast<std::size_t>(index(r, k))] = static_cast<int>(parts.size());
          cells.push_back({r, k});
        }
      }
      parts.push_back(cells);
    }
  }

  // The lines, joined where both cells reach the edge between them, and across a crossing
  // where the line through the middle cell has neither of the other line's arms.
  std::vector<std::vector<int>> ends(parts.size());  // the cells each part's ends join
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const char32_t c = grid.at(row, column);
      const int here = index(row, column);
      if (c == U' ' || ground[static_cast<std::size_t>(here)] || isPartCell(c) ||
          partOf[static_cast<std::size_t>(here)] >= 0) {
        continue;
      }
      const int arms = armsAt(row, column);
      if (arms == 0) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
        problems.push_back(where(row, column) + ": U+" + code + " is no part of a wiring");
        continue;
      }
      const bool reaches = c != U'•' && c != U'o';  // a dot joins only what reaches it
      for (const int arm : {kLeftArm, kRightArm, kUpArm, kDownArm}) {
        if (!(arms & arm)) continue;
        const int r = row + dRow[arm];
        const int k = column + dColumn[arm];
        const char32_t n = grid.at(r, k);
        const int there = index(r, k);
        if (n != U' ' && partOf[static_cast<std::size_t>(there)] >= 0) {
          if (reaches || armsOf(n) == 0)
            ends[static_cast<std::size_t>(partOf[static_cast<std::size_t>(there)])].push_back(here);
          continue;
        }
        if (n != U' ' && (armsAt(r, k) & opposite(arm))) {
          join(here, there);
          continue;
        }
        if (!reaches) continue;
        const int through =
            arm == kLeftArm || arm == kRightArm ? kUpArm | kDownArm : kLeftArm | kRightArm;
        if (n != U' ' && armsAt(r, k) == through &&
            (armsAt(r + dRow[arm], k + dColumn[arm]) & opposite(arm))) {
          join(here, index(r + dRow[arm], k + dColumn[arm]));
          continue;
        }
        problems.push_back(where(row, column) + ": a line ends in nothing");
      }
    }
  }

  // Names: each part's nearest label, each terminal's nearest In or Out.
  const auto nearest = [&](const std::vector<std::pair<int, int>>& cells, bool terminal) {
    const CellGrid::Word* best = nullptr;
    int bestDistance = 0;
    for (const CellGrid::Word& word : grid.words) {
      const bool isTerminal = word.text == "In" || word.text == "Out";
      const bool isPart = word.text.size() == 2 && (word.text[0] == 'R' || word.text[0] == 'C') &&
                          std::isdigit(static_cast<unsigned char>(word.text[1]));
      if (terminal ? !isTerminal : !isPart) continue;
      for (const auto& [row, column] : cells) {
        const int across = column < word.first  ? word.first - column
                           : column > word.last ? column - word.last
                                                : 0;
        const int distance = std::max(std::abs(row - word.row), across);
        if (!best || distance < bestDistance) {
          best = &word;
          bestDistance = distance;
        }
      }
    }
    return best ? best->text : std::string("?");
  };
  std::map<int, std::vector<std::string>> nets;
  std::map<std::string, int> named;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const std::string name = nearest(parts[part], false);
    if (++named[name] > 1) problems.push_back("two parts are nearest to " + name);
    for (const int end : ends[part]) nets[find(end)].push_back(name);
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (grid.at(row, column) == U'o') {
        nets[find(index(row, column))].push_back(nearest({{row, column}}, true));
      }
    }
  }
  if (firstGround >= 0) nets[find(firstGround)].push_back("GND");
  std::vector<std::string> listed;
  for (auto& [root, names] : nets) {
    std::sort(names.begin(), names.end());
    std::string net;
    for (const std::string& name : names) net += (net.empty() ? "" : " ") + name;
    listed.push_back(net);
  }
  std::sort(listed.begin(), listed.end());
  std::string text;
  for (const std::string& net : listed) text += (text.empty() ? "" : "; ") + net;
  for (const std::string& problem : problems) text += "\n" + problem;
  return text;
}

// Each kind's circuit: its nets as tracedNetlist gives them.
struct Circuit {
  const char* design;  // the golden key script's name begins with it
  const char* nets;
};

constexpr Circuit kCircuits[] = {
    {"low-pass", "C1 GND; C1 Out R1; In R1"},
    {"high-pass", "C1 In; C1 Out R1; GND R1"},
    {"band-pass", "C1 C2 R1; C1 GND R2; C2 Out R2; In R1"},
    {"notch", "C1 C2 R3; C1 In R1; C2 Out R2; C3 GND R3; C3 R1 R2"},
};

class CellWiring : public ::testing::TestWithParam<std::string> {};

// The cells wire the circuit the drawing shows, part end for part end, at every height of
// terminal the screen is fitted to: a crossing without a junction joins nothing, a ground
// is a ground wherever it falls.
TEST_P(CellWiring, JoinsWhatTheDrawingJoinsAtEveryTerminalHeight) {
  const Circuit* circuit = nullptr;
  for (const Circuit& each : kCircuits) {
    if (GetParam().starts_with(each.design)) circuit = &each;
  }
  ASSERT_NE(circuit, nullptr) << "no circuit for " << GetParam();
  const ScreenModel screen = resultsScreenOf(GetParam());
  for (const int height : {24, 25, kGraphicsRows}) {
    const ShownRows shown = fitRows(screen, height);
    ASSERT_EQ(shown.missing, 0) << height << " rows";
    EXPECT_EQ(tracedNetlist(gridOf(screen, shown.rows)), circuit->nets)
        << "in a terminal of " << height << " rows";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, CellWiring, ::testing::ValuesIn(designNames()),
                         testing::parameterName);

// The tracer itself, on small pictures of cells: what joins, what crosses, what dangles.
struct WiringCase {
  const char* name;
  std::vector<std::string> rows;
  const char* nets;
};

class TracedWiring : public ::testing::TestWithParam<WiringCase> {};

std::u32string wide(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
    char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : byte & 0x0F;
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Words in capitals or with a digit are labels; everything else is drawing.
CellGrid gridOfText(const std::vector<std::string>& rows) {
  CellGrid grid;
  for (const std::string& text : rows) {
    std::u32string line = wide(text);
    line.resize(kColumns, U' ');
    for (std::size_t column = 0; column < line.size();) {
      const char32_t c = line[column];
      if (!((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))) {
        ++column;
        continue;
      }
      std::string word;
      const std::size_t first = column;
      while (column < line.size() && line[column] < 0x80 &&
             std::isalnum(static_cast<int>(line[column]))) {
        word += static_cast<char>(line[column]);
        line[column++] = U' ';
      }
      grid.words.push_back(
          {grid.rows(), static_cast<int>(first), static_cast<int>(column) - 1, word});
    }
    grid.drawing.push_back(line);
  }
  return grid;
}

TEST_P(TracedWiring, ReadsTheCellsAsAnEngineerWould) {
  EXPECT_EQ(tracedNetlist(gridOfText(GetParam().rows)), GetParam().nets);
}

// A twin of the notch's crossing: R1's end goes down across the wire from C1 to C2 to C3.
const std::vector<std::string> kCrossing = {
    "      R1",                //
    "In o─/\\/\\─•─────oOut",  //
    "          │",             //
    "     C1   │   C2",        //
    "   ┌─┤├───────┤├─┐",      //
    "   │      │      │",      //
    "  ─┴─  C3===    ─┴─",     //
    "   ─      │      ─",      //
    "         ─┴─",            //
    "          ─",             //
};

std::vector<std::string> changed(std::vector<std::string> rows, std::size_t row,
                                 const std::string& text) {
  rows[row] = text;
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TracedWiring,
    ::testing::Values(
        WiringCase{"a_crossing_without_a_junction_joins_nothing", kCrossing,
                   "C1 C2; C1 C2 C3 GND; C3 Out R1; In R1"},
        WiringCase{
            "a_tee_at_the_crossing_joins_the_wires_and_leaves_C3_hanging",
            changed(kCrossing, 4, "   ┌─┤├───┴───┤├─┐"),
            "C1 C2 C3 GND; C1 C2 Out R1; C3; In R1\nrow 6 column 11: a line ends in nothing"},
        WiringCase{"a_ground_of_double_lines_is_no_ground",
                   changed(changed(kCrossing, 8, "          ╧"), 9, ""),
                   "C1 C2; C1 C2 GND; C3; C3 Out R1; In R1\nrow 8 column 11: a line ends in "
                   "nothing\nrow 9 column 11: U+2567 is no part of a wiring"}),
    [](const ::testing::TestParamInfo<WiringCase>& row) { return std::string(row.param.name); });

class PanelCells : public ::testing::TestWithParam<std::string> {};

// The results panel's frame shows on the drawing's paper on all four sides, and its black
// fill lies between the frame's sides, under neither of them.
TEST_P(PanelCells, BlackFillLiesWithinTheFrame) {
  const std::vector<GraphicsCell> cells = graphicsCells(resultsScreenOf(GetParam()));
  const auto at = [&cells](int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
  };
  const int paper = at(4, 40).background;
  int top = 0;
  int bottom = 0;
  int right = 0;
  for (int row = 1; row <= kGraphicsRows; ++row) {
    if (at(row, 2).character == U'┌') top = row;
    if (at(row, 2).character == U'└') bottom = row;
  }
  ASSERT_GT(top, 0);
  ASSERT_GT(bottom, top);
  for (int column = 3; column <= kColumns && right == 0; ++column) {
    if (at(top, column).character == U'┐') right = column;
  }
  ASSERT_GT(right, 0);
  for (int row = top; row <= bottom; ++row) {
    EXPECT_EQ(at(row, 2).background, paper) << "left side, row " << row;
    EXPECT_EQ(at(row, right).background, paper) << "right side, row " << row;
    for (int column = 3; column < right && row > top && row < bottom; ++column) {
      EXPECT_EQ(at(row, column).background, 0) << "row " << row << ", column " << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, PanelCells, ::testing::ValuesIn(designNames()),
                         testing::parameterName);

// The first cell where the kept cells differ from a whole conversion of `screen`, as "row R,
// column C: kept U+XXXX ink/paper, whole U+XXXX ink/paper"; empty when none does.
std::string differingCell(const GraphicsCellCache& cache, const ScreenModel& screen) {
  const std::vector<GraphicsCell> whole = graphicsCells(screen);
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const GraphicsCell& kept = cache.at(row, column);
      const GraphicsCell& want = whole[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
      if (kept == want) continue;
      const auto describe = [](const GraphicsCell& cell) {
        char text[32];
        std::snprintf(text, sizeof text, "U+%04X %d/%d", static_cast<unsigned>(cell.character),
                      cell.foreground, cell.background);
        return std::string(text);
      };
      return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": kept " +
             describe(kept) + ", whole " + describe(want);
    }
  }
  return {};
}

// Frame after frame through a design of each kind, with keys typed and rubbed out at the
// results prompt: the kept cells are always those of a whole conversion, and a character
// echoed at the prompt converts its own cell only.
TEST(CellCache, KeptCellsAreThoseOfAWholeConversionFrameAfterFrame) {
  const std::vector<ScreenModel> screens = screensOf(designsTypedAtThePrompt());
  GraphicsCellCache cache;
  const ScreenModel* previous = nullptr;
  int graphicsFrames = 0;
  int echoFrames = 0;
  for (const ScreenModel& screen : screens) {
    if (screen.mode != DisplayMode::graphics) {
      previous = nullptr;
      continue;
    }
    ++graphicsFrames;
    const int converted = cache.update(screen);
    ASSERT_EQ(differingCell(cache, screen), "") << "frame " << graphicsFrames;
    // One more character at the prompt than the frame before: one cell changed.
    if (previous && previous->pixels != screen.pixels &&
        screen.graphicsText[(kGraphicsRows - 1) * kColumns + screen.cursorColumn - 2] != 0 &&
        previous->cursorColumn + 1 == screen.cursorColumn) {
      ++echoFrames;
      EXPECT_EQ(converted, 1) << "frame " << graphicsFrames;
    }
    previous = &screen;
  }
  EXPECT_GT(echoFrames, 0) << "no character was echoed at a results prompt";
}

// Random changes over a results screen, one at a time, most of them where the drawing meets
// the edge of a cell (a line carried on into the next cell, or cut back from it): the kept
// cells are always those of a whole conversion.
TEST(CellCache, KeptCellsFollowRandomChanges) {
  ScreenModel screen = resultsScreenOf("notch-60-hz-tolerance-5");
  GraphicsCellCache cache;
  cache.update(screen);
  std::mt19937 random(1979);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int change = 1; change <= 200; ++change) {
    if (pick(0, 9) == 0) {  // a code printed, or taken away
      screen.graphicsCode(pick(1, kGraphicsRows), pick(1, kColumns)) =
          static_cast<std::uint8_t>(pick(0, 1) * pick(1, 255));
    } else {
      // A pixel of the drawing on a cell's edge, and the one next to it over the edge.
      int x = 0;
      int y = 0;
      do {
        x = pick(1, kGraphicsWidth - 2);
        y = pick(1, kGraphicsHeight - 2);
      } while (screen.pixel(x, y) != 15 ||
               (x % kCellWidth != 0 && x % kCellWidth != kCellWidth - 1 && y % kCellHeight != 0 &&
                y % kCellHeight != kCellHeight - 1));
      const int dx = x % kCellWidth == 0 ? -1 : x % kCellWidth == kCellWidth - 1 ? 1 : 0;
      const int dy = dx != 0 ? 0 : y % kCellHeight == 0 ? -1 : 1;
      std::uint8_t& next = screen.pixel(x + dx, y + dy);
      next = next == 15 ? screen.pixel(x - dx, y - dy) : 15;
    }
    cache.update(screen);
    ASSERT_EQ(differingCell(cache, screen), "") << "change " << change;
  }
}

// The same frames as a sixel picture in a terminal of 10 x 20 pixel cells: each frame sends
// only the block of cells that changed, and what the terminal then shows is, pixel for
// pixel, the whole picture of that frame.
TEST(PictureParts, ShowWhatAWholePictureShowsFrameAfterFrame) {
  const std::vector<ScreenModel> screens = screensOf(designsTypedAtThePrompt());
  const std::vector<int> rows = [] {
    std::vector<int> all;
    for (int row = 1; row <= kGraphicsRows; ++row) all.push_back(row);
    return all;
  }();
  constexpr int kWidth = 10;
  constexpr int kHeight = 20;
  testing::Picture shown;
  const ScreenModel* previous = nullptr;
  int frame = 0;
  int partial = 0;
  for (const ScreenModel& screen : screens) {
    if (screen.mode != DisplayMode::graphics) {
      previous = nullptr;
      continue;
    }
    ++frame;
    const testing::Picture whole = testing::decodeSixels(
        encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns, rows, kWidth, kHeight));
    if (previous == nullptr) {
      shown = whole;
    } else {
      const CellBlock changed = changedCells(previous->pixels, screen.pixels);
      if (!changed.empty()) {
        ++partial;
        const std::vector<int> part(
            rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow),
            rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow + changed.rows));
        const testing::Picture piece = testing::decodeSixels(
            encodeGraphicsCells(screen, ImageProtocol::sixel, part, changed.firstColumn,
                                changed.columns, kWidth, kHeight));
        testing::paste(shown, piece, (changed.firstColumn - 1) * kWidth,
                       static_cast<int>(changed.firstRow) * kHeight);
      }
    }
    ASSERT_EQ(shown.rgb, whole.rgb) << "frame " << frame;
    previous = &screen;
  }
  EXPECT_GT(partial, 0) << "no frame sent a part";
}

}  // namespace
}  // namespace tolvanek
