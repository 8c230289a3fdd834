// The results screen of each filter kind as the terminal's character cells, against golden
// renderings (the character, ink and paper of every cell), and the cells kept from frame to
// frame against a conversion of the whole screen.
//
// Each tests/data/golden/NAME.keys has its cells in tests/data/terminal-cells/NAME.cells: 30
// lines of 80 characters, a blank line, then 30 lines of 80 colour pairs (ink, paper) in hex.
// To write them again after a deliberate change, run the test with
// TOLVANEK_WRITE_CELLS=1 and look at the files (and the terminal) before committing them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "platform/key_names.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/graphics_image.h"
#include "support/headless_run.h"
#include "support/terminal_pictures.h"

namespace tolvanek {
namespace {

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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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
