// The line editor of readEntry and the conversion of the typed line.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "console/console.h"

namespace tolvanek {
namespace {

constexpr std::size_t kLongestLine = 255;

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

struct Cell {
  int row;
  int column;
};

// One line being edited: the typed characters and the screen cells they are shown in.
// Cells are laid out the way printed text wraps; the line scrolls up with the screen.
class LineEditor {
 public:
  explicit LineEditor(Console& console)
      : console_(console),
        startRow_(console.screen().cursorRow),
        startColumn_(console.screen().cursorColumn) {}

  // Returns the typed line once Enter is pressed.
  Text edit() {
    bool first = true;
    for (;;) {
      showCursor();
      console_.platform().show(console_.screen(),
                               first ? WaitReason::entryStart : WaitReason::entryKey);
      first = false;
      const Key key = console_.platform().nextKey();
      if (key.type == KeyType::enter || (key.type == KeyType::control && key.code == 'M')) break;
      handle(key);
    }
    finish();
    return line_;
  }

 private:
  void handle(const Key& key) {
    switch (key.type) {
      case KeyType::character:
        if (key.code >= 32) {
          type(static_cast<char>(key.code));
        } else {
          console_.beep();
        }
        return;
      case KeyType::control:
        handleControl(static_cast<char>(key.code));
        return;
      case KeyType::backspace:
        backspace();
        return;
      case KeyType::del:
        erase(position_);
        return;
      case KeyType::left:
        moveTo(position_ > 0 ? position_ - 1 : 0);
        return;
      case KeyType::right:
        insertMode_ = false;
        if (position_ < line_.size()) {
          ++position_;
        } else {
          type(' ');
        }
        return;
      case KeyType::home:
        moveTo(0);
        return;
      case KeyType::end:
        moveTo(line_.size());
        return;
      case KeyType::ctrlLeft:
        moveTo(previousWordStart());
        return;
      case KeyType::ctrlRight:
        moveTo(nextWordStart());
        return;
      case KeyType::ctrlEnd:
        deleteToEnd();
        return;
      case KeyType::esc:
        deleteLine();
        return;
      case KeyType::ins:
        insertMode_ = !insertMode_;
        return;
      case KeyType::tab:
        tab();
        return;
      case KeyType::function:
        return;
      case KeyType::ctrlBreak:
        stop();
      case KeyType::enter:
      case KeyType::up:
      case KeyType::down:
      case KeyType::pageUp:
      case KeyType::pageDown:
      case KeyType::ctrlHome:
        console_.beep();
        return;
    }
  }

  void handleControl(char letter) {
    switch (letter) {
      case 'A':
      case 'D':
      case 'O':
      case 'P':
      case 'Q':
      case 'S':
      case 'V':
      case 'W':
      case 'X':
      case 'Y':
      case 'Z':
        type(static_cast<char>(letter - 'A' + 1));
        return;
      case 'B':
        moveTo(previousWordStart());
        return;
      case 'F':
        moveTo(nextWordStart());
        return;
      case 'K':
        moveTo(0);
        return;
      case 'N':
        moveTo(line_.size());
        return;
      case 'E':
        deleteToEnd();
        return;
      case 'U':
        deleteLine();
        return;
      case 'R':
        insertMode_ = !insertMode_;
        return;
      case 'I':
        tab();
        return;
      case 'H':
        backspace();
        return;  // Ctrl+H is the backspace code
      case 'J':
        insertMode_ = false;
        return;
      case 'C':
        stop();
      default:
        console_.beep();
        return;  // Ctrl+G, Ctrl+L, Ctrl+T and the rest
    }
  }

  // A character key: overwrite, insert or append.
  void type(char c) {
    const bool lengthens = insertMode_ || position_ == line_.size();
    if (lengthens && line_.size() >= kLongestLine) {
      console_.beep();
      return;
    }
    if (lengthens) {
      line_.insert(line_.begin() + static_cast<std::ptrdiff_t>(position_), c);
      ensureCells(line_.size());
    } else {
      line_[position_] = c;
    }
    redrawFrom(position_);
    ++position_;
  }

  // Blanks up to the next multiple of 8: all of them, or none with the bell when they would
  // make the line longer than it may be.
  void tab() {
    const std::size_t blanks = 8 - position_ % 8;
    const std::size_t length =
        insertMode_ ? line_.size() + blanks : std::max(line_.size(), position_ + blanks);
    if (length > kLongestLine) {
      console_.beep();
      return;
    }
    for (std::size_t i = 0; i < blanks; ++i) type(' ');
  }

  void backspace() {
    if (position_ == 0) {
      erase(0);
    } else {
      --position_;
      erase(position_);
    }
  }

  void erase(std::size_t index) {
    if (index >= line_.size()) return;
    line_.erase(index, 1);
    redrawFrom(index);
  }

  void deleteToEnd() {
    insertMode_ = false;
    line_.erase(position_);
    redrawFrom(position_);
  }

  void deleteLine() {
    insertMode_ = false;
    line_.clear();
    position_ = 0;
    redrawFrom(0);
  }

  void moveTo(std::size_t index) {
    insertMode_ = false;
    position_ = index;
  }

  std::size_t previousWordStart() const {
    std::size_t i = position_;
    while (i > 0 && !isWordChar(line_[i - 1])) --i;
    while (i > 0 && isWordChar(line_[i - 1])) --i;
    return i;
  }

  std::size_t nextWordStart() const {
    std::size_t i = position_;
    while (i < line_.size() && isWordChar(line_[i])) ++i;
    while (i < line_.size() && !isWordChar(line_[i])) ++i;
    return i;
  }

  // Ctrl+C or Ctrl+Break: "*Break*" behind the typed text, then the break stop.
  [[noreturn]] void stop() {
    placeCursorAt(line_.size());
    console_.screen().cursorShape = CursorShape::hidden;
    for (char c : Text("*Break*")) console_.writeChar(static_cast<std::uint8_t>(c));
    console_.breakStop();
  }

  // The cell after `cell`, as the next printed character would take it.
  Cell nextCell(Cell cell) {
    if (cell.column < kColumns) return {cell.row, cell.column + 1};
    ScreenModel& screen = console_.screen();
    screen.cursorRow = cell.row;
    screen.cursorColumn = cell.column + 1;
    const long scrolls = console_.scrollCount();
    console_.endLine();
    if (console_.scrollCount() != scrolls) shiftCellsUp();
    return {screen.cursorRow, screen.cursorColumn};
  }

  void shiftCellsUp() {
    const int bottom = console_.screen().rows() - 1;
    for (Cell& cell : cells_) {
      if (cell.row <= bottom) --cell.row;
    }
    if (startRow_ <= bottom) --startRow_;
  }

  void ensureCells(std::size_t count) {
    while (cells_.size() < count) {
      if (cells_.empty()) {
        cells_.push_back(startColumn_ <= kColumns ? Cell{startRow_, startColumn_}
                                                  : nextCell({startRow_, kColumns}));
      } else {
        cells_.push_back(nextCell(cells_.back()));
      }
    }
  }

  void redrawFrom(std::size_t index) {
    for (std::size_t i = index; i < cells_.size(); ++i) {
      const auto code = i < line_.size() ? static_cast<std::uint8_t>(line_[i]) : std::uint8_t{' '};
      console_.putCell(cells_[i].row, cells_[i].column, code);
    }
  }

  // Where the cursor stands for an index: on the cell of its character, or, past the end of
  // the line, right behind the cell before it (column 81 behind column 80), as printing leaves
  // it. The same line and index always give the same place, however the line came about.
  Cell cursorCell(std::size_t index) const {
    if (index < line_.size()) return cells_[index];
    if (index == 0) return {startRow_, startColumn_};
    return {cells_[index - 1].row, cells_[index - 1].column + 1};
  }

  void placeCursorAt(std::size_t index) {
    const Cell at = cursorCell(index);
    console_.screen().cursorRow = at.row < 1 ? 1 : at.row;
    console_.screen().cursorColumn = at.column;
  }

  void showCursor() {
    placeCursorAt(position_);
    console_.screen().cursorShape = insertMode_ ? CursorShape::halfBlock : CursorShape::underline;
  }

  // Enter: the line ends behind every cell the line has taken, so that nothing of the entry
  // is printed over.
  void finish() {
    console_.screen().cursorShape = CursorShape::hidden;
    placeCursorAt(cells_.size());
    console_.endLine();
  }

  Console& console_;
  int startRow_;
  int startColumn_;
  Text line_;
  std::vector<Cell> cells_;
  std::size_t position_ = 0;
  bool insertMode_ = false;
};

// The entered text of a typed line, or nothing when the line must be typed again
// (a comma after the text, or anything but blanks after a closing quote).
std::optional<Text> convertLine(const Text& line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == Text::npos) return Text();
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == Text::npos) return line.substr(i + 1);
    if (line.find_first_not_of(' ', close + 1) != Text::npos) return std::nullopt;
    return line.substr(i + 1, close - i - 1);
  }
  const std::size_t comma = line.find(',', i);
  if (comma != Text::npos) return std::nullopt;
  const std::size_t last = line.find_last_not_of(' ');
  return line.substr(i, last - i + 1);
}

}  // namespace

Text Console::readEntry(const Text& prompt) {
  for (;;) {
    for (std::size_t i = 0; i < prompt.size(); ++i) writeChar(codeAt(prompt, i));
    const Text line = LineEditor(*this).edit();
    if (auto entered = convertLine(line)) return *entered;
    endLine();
    putText("Redo from start");
    endLine();
  }
}

}  // namespace tolvanek
