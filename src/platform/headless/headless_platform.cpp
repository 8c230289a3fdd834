#include "platform/headless/headless_platform.h"

#include <cstdio>
#include <stdexcept>

#include "console/code_page_437.h"
#include "platform/headless/dump_folder.h"
#include "platform/png_writer.h"
#include "platform/screen_image.h"

namespace tolvanek {

std::vector<std::string> screenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t code = screen.mode == DisplayMode::text ? screen.cell(row, column).code
                                                                 : screen.graphicsCode(row, column);
      line += utf8Of(code);  // code 0 shows as a blank
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

std::string attributeDump(const ScreenModel& screen) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t attribute = screen.cell(row, column).attribute;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 0x0F];
    }
    out += '\n';
  }
  return out;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  if (options_.dumpDirectory) {
    std::filesystem::create_directories(*options_.dumpDirectory);
    removeEarlierDumps(*options_.dumpDirectory);
    table_.open(*options_.dumpDirectory / "snapshots.tsv", std::ios::trunc);
    if (!table_) throw std::runtime_error("cannot write " + options_.dumpDirectory->string());
    table_ << "snapshot\tscreen\trow\tcol\tbells\n" << std::flush;
  }
}

void HeadlessPlatform::show(const ScreenModel& screen, WaitReason reason) {
  if (reason != WaitReason::entryKey) snapshot(screen);
}

Key HeadlessPlatform::nextKey() {
  while (nextKey_ < options_.keys.size()) {
    const ScriptedKey& key = options_.keys[nextKey_++];
    if (key) return *key;
    ring();  // a character that code page 437 lacks
  }
  throw ProgramEnd{3, {}, "tolvanek: the key script ran out while the program waits for a key"};
}

void HeadlessPlatform::snapshot(const ScreenModel& screen) {
  ++snapshots_;
  if (!options_.textOut && !options_.dumpDirectory) {
    bells_ = 0;
    return;  // nobody reads this snapshot: only its number counts
  }
  const std::vector<std::string> rows = screenRows(screen);
  if (options_.textOut) {
    for (const std::string& row : rows) {
      const std::size_t end = row.find_last_not_of(' ');
      const std::string trimmed = end == std::string::npos ? "" : row.substr(0, end + 1);
      std::fprintf(options_.textOut, "%s\n", trimmed.c_str());
    }
    std::fprintf(options_.textOut, "\n");
    std::fflush(options_.textOut);
  }
  if (options_.dumpDirectory) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", snapshots_);
    const std::filesystem::path base = *options_.dumpDirectory / name;
    {
      std::ofstream text(base.string() + ".txt", std::ios::binary | std::ios::trunc);
      for (const std::string& row : rows) text << row << '\n';
    }
    if (screen.mode == DisplayMode::text) {
      std::ofstream attributes(base.string() + ".attr", std::ios::binary | std::ios::trunc);
      attributes << attributeDump(screen);
    }
    writePng(base.string() + ".png", renderScreen(screen));
    table_ << snapshots_ << '\t' << (screen.mode == DisplayMode::text ? "text" : "graphics") << '\t'
           << screen.cursorRow << '\t' << screen.cursorColumn << '\t' << bells_ << '\n'
           << std::flush;
  }
  bells_ = 0;
}

void HeadlessPlatform::finish(const ScreenModel& screen, const ProgramEnd& end) {
  snapshot(screen);
  if (table_.is_open()) table_ << "exit\t" << end.status << '\n' << std::flush;
}

}  // namespace tolvanek
