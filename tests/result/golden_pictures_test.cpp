// Golden pictures of the result screen: every NAME.keys under tests/data/golden drives the
// headless program from the title screen through one design to the results prompt and back to
// the menu; the snapshot taken at the prompt must match NAME.png in every pixel.
//
// To add a picture, write NAME.keys, run
//   tolvanek --headless --keys NAME.keys --dump DIR
// copy the snapshot whose .txt shows " Press <ENTER> to return to the MAIN MENU. " on its
// bottom row to NAME.png, and look at it against the schematic and panel layout before
// committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/png_reader.h"

namespace tolvanek {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(TOLVANEK_TEST_DATA) / "golden";
const std::string kPrompt = " Press <ENTER> to return to the MAIN MENU. ";

// The snapshot of `dump` whose bottom text row holds the results prompt; empty when none.
fs::path promptSnapshot(const fs::path& dump) {
  std::vector<fs::path> texts;
  for (const auto& entry : fs::directory_iterator(dump)) {
    if (entry.path().extension() == ".txt") texts.push_back(entry.path());
  }
  std::sort(texts.begin(), texts.end());
  for (const fs::path& text : texts) {
    std::ifstream in(text, std::ios::binary);
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    if (rows.size() == 30 && rows[29].find(kPrompt) != std::string::npos) {
      return fs::path(text).replace_extension(".png");
    }
  }
  return {};
}

class GoldenPicture : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenPicture, ResultScreenMatchesInEveryPixel) {
  const fs::path keys = kGolden / (GetParam() + ".keys");
  const testing::ScratchFolder scratch("golden-" + GetParam());  // kept when a pixel differs
  const fs::path& out = scratch.path();
  EXPECT_EQ(testing::runHeadless(keys, out), 0)
      << "the key script ends the program with menu entry 5";

  const fs::path got = promptSnapshot(out);
  ASSERT_FALSE(got.empty()) << "no snapshot at the results prompt in " << out;
  int wantWidth = 0, wantHeight = 0, gotWidth = 0, gotHeight = 0;
  const std::vector<std::uint8_t> want =
      testing::readPngRgb(kGolden / (GetParam() + ".png"), wantWidth, wantHeight);
  const std::vector<std::uint8_t> picture = testing::readPngRgb(got, gotWidth, gotHeight);
  ASSERT_EQ(wantWidth, 640);
  ASSERT_EQ(wantHeight, 480);
  ASSERT_EQ(gotWidth, wantWidth);
  ASSERT_EQ(gotHeight, wantHeight);
  int differing = 0;
  std::string first;
  for (std::size_t i = 0; i < want.size(); i += 3) {
    if (std::equal(want.begin() + i, want.begin() + i + 3, picture.begin() + i)) continue;
    if (differing++ == 0) {
      const auto pixel = static_cast<int>(i / 3);
      first = std::to_string(pixel % 640) + "," + std::to_string(pixel / 640);
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ, the first at " << first << " (" << got << ")";
}

std::vector<std::string> pictureNames() {
  std::vector<std::string> names;
  if (!fs::is_directory(kGolden)) return names;
  for (const auto& entry : fs::directory_iterator(kGolden)) {
    if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenPicture, ::testing::ValuesIn(pictureNames()),
                         testing::parameterName);

}  // namespace
}  // namespace tolvanek
