// The headless pictures of a key script, and what the window must show for each of them.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen_image.h"
#include "platform/window/window_platform.h"
#include "support/headless_run.h"
#include "support/png_reader.h"

namespace tolvanek::testing {

namespace fs = std::filesystem;

// Builds the reference that window tests compare real pixels with. headlessSnapshots runs a key
// script without a window and loads one Snapshot per wait, in table order; expectedWindow turns a
// snapshot into the pixels a given capture should hold; differences sums up a mismatch as text.
// Row and column count from 1, and the picture's height later decides how the cursor gets its
// colour.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  int row = 0;
  int column = 0;
  std::string attributes;  // the .attr dump of a text screen
};

// The snapshots of the real program run headless on `script` in `folder`.
inline std::vector<Snapshot> headlessSnapshots(const std::string& script, const fs::path& driveC,
                                               const fs::path& folder) {
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the run reads it.
  std::ofstream(folder / "keys.txt", std::ios::binary) << script;
  runHeadless(folder / "keys.txt", folder / "dump", "", driveC);
  std::vector<Snapshot> snapshots;
  std::istringstream table(readFile(folder / "dump" / "snapshots.tsv"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    int number = 0;
    char screen[16] = {};
    Snapshot snapshot;
    // A line counts as a snapshot only when all four fields parse; %15s leaves room for the
    // terminator in screen.
    if (std::sscanf(line.c_str(), "%d %15s %d %d", &number, screen, &snapshot.row,
                    &snapshot.column) != 4) {
      continue;  // the exit line
    }
    char name[16];
    // Picture files are named by the number padded to four digits: 7 gives 0007.png.
    std::snprintf(name, sizeof name, "%04d", number);
    snapshot.rgb =
        readPngRgb(folder / "dump" / (std::string(name) + ".png"), snapshot.width, snapshot.height);
    if (std::string(screen) == "text") {
      snapshot.attributes = readFile(folder / "dump" / (std::string(name) + ".attr"));
    }
    snapshots.push_back(std::move(snapshot));
  }
  return snapshots;
}

// Gives the index of the first of the 16 palette colours that matches exactly, or -1 when none
// does.
inline int colourNumberOf(const std::uint8_t* rgb) {
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = kPalette[i];
    if (c.red == rgb[0] && c.green == rgb[1] && c.blue == rgb[2]) return i;
  }
  return -1;
}

// What the window must show for a headless snapshot: the picture in its 640 x 480 frame with
// the underline cursor of an entry start, scaled and placed as the capture says.
inline std::vector<std::uint8_t> expectedWindow(const Snapshot& snapshot,
                                                const WindowCapture& capture) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3, 0);
  // A 400-line picture is centred in the 480-line frame, (480 - 400) / 2 = 40 lines down. A
  // nonzero top also marks a text screen below.
  const int top = snapshot.height == 400 ? 40 : 0;
  std::copy(snapshot.rgb.begin(), snapshot.rgb.end(),
            frame.begin() + static_cast<std::ptrdiff_t>(top) * kFrameWidth * 3);
  if (capture.reason == WaitReason::entryStart) {
    // A cursor past the last column is drawn in the last cell.
    const int column = std::min(snapshot.column, kColumns);
    const int cellTop = top + (snapshot.row - 1) * kCellHeight;
    const int cellLeft = (column - 1) * kCellWidth;
    for (int y = cellTop + 13; y <= cellTop + 14; ++y) {
      for (int x = cellLeft; x < cellLeft + kCellWidth; ++x) {
        std::uint8_t* pixel = &frame[(static_cast<std::size_t>(y) * kFrameWidth + x) * 3];
        int colour = 0;
        if (top != 0) {
          // Each dump line holds two characters per cell plus a line end. The cursor takes the
          // cell's second digit: row 1, column 3 reads index 5.
          const std::size_t at = static_cast<std::size_t>(snapshot.row - 1) * (kColumns * 2 + 1) +
                                 static_cast<std::size_t>(column - 1) * 2 + 1;
          colour = std::stoi(snapshot.attributes.substr(at, 1), nullptr, 16);
        } else {
          // Without a dump, each pixel is inverted on its own, so colour 1 becomes 14.
          colour = colourNumberOf(pixel) ^ 15;
        }
        pixel[0] = kPalette[colour].red;
        pixel[1] = kPalette[colour].green;
        pixel[2] = kPalette[colour].blue;
      }
    }
  }
  std::vector<std::uint8_t> window(static_cast<std::size_t>(capture.width) * capture.height * 3, 0);
  const PictureRect& p = capture.picture;
  // The clamps keep to the part of the picture inside the window; everything around it stays
  // black.
  for (int y = std::max(0, p.y); y < std::min(capture.height, p.y + p.height); ++y) {
    for (int x = std::max(0, p.x); x < std::min(capture.width, p.x + p.width); ++x) {
      // Whole-number division repeats each frame pixel: at scale 2 with p.x 320, window columns
      // 320 and 321 both read frame column 0.
      const std::size_t from =
          (static_cast<std::size_t>((y - p.y) / p.scale) * kFrameWidth + (x - p.x) / p.scale) * 3;
      std::copy_n(&frame[from], 3, &window[(static_cast<std::size_t>(y) * capture.width + x) * 3]);
    }
  }
  return window;
}

// Empty when equal; otherwise the number of differing pixels and the first of them.
inline std::string differences(const std::vector<std::uint8_t>& actual,
                               const std::vector<std::uint8_t>& expected, int width) {
  // Must come first, as the loop indexes both buffers by the size of actual.
  if (actual.size() != expected.size()) return "sizes differ";
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < actual.size(); i += 3) {
    // count++ is reached only for a differing pixel, so first is set once.
    if (std::memcmp(&actual[i], &expected[i], 3) != 0 && count++ == 0) first = i / 3;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at x " + std::to_string(first % width) +
         ", y " + std::to_string(first / width);
}

}  // namespace tolvanek::testing
