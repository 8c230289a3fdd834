// The plot as pixels: areas filled by scan lines, lines stamped along their length, text in the
// console's own glyphs.

#include <algorithm>
#include <cmath>

#include "command/analysis/plot_scene.h"
#include "console/glyphs.h"

namespace tolvanek {
namespace {

// Paints a scene into one buffer of RGB bytes. pixelsOf fills a Canvas with the background, then
// hands each step in order to the draw overload for its type. The overloads differ only in how
// they pick pixels: all of them paint through blend, which drops what lies outside the canvas and
// mixes the rest with the bytes already there, so the order of the steps decides what shows on
// top. take comes last, as it moves the buffer out.
class Canvas {
 public:
  Canvas(int width, int height, Colour background)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3) {
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
      pixels_[i] = background.r, pixels_[i + 1] = background.g, pixels_[i + 2] = background.b;
    }
  }

  void blend(int x, int y, Colour c, double opacity) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The cast comes before the product so that the offset is computed in size_t, not in int.
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    const auto mix = [&](std::uint8_t under, std::uint8_t over) {
      // An opacity from 0 to 1 keeps the result between the two bytes: 200 under 100 at 0.45 gives
      // 155.
      return static_cast<std::uint8_t>(std::lround(under + (over - under) * opacity));
    };
    p[0] = mix(p[0], c.r), p[1] = mix(p[1], c.g), p[2] = mix(p[2], c.b);
  }

  void draw(const PlotArea& area) {
    // Even-odd rule at each row's pixel centres.
    const auto& pts = area.points;
    for (int y = 0; y < height_; ++y) {
      const double cy = y + 0.5;
      std::vector<double> crossings;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const PlotPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        // An end exactly on the row's centre counts as above it, so a corner shared by two edges
        // is not counted twice. Level edges never pass, which keeps the division below from
        // dividing by zero.
        if ((a.y <= cy) != (b.y <= cy))
          crossings.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Starts at the first pixel whose centre is not left of the crossing: crossings at 2.3 and
        // 5.5 fill pixels 2 to 5.
        for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5)); x + 0.5 <= crossings[i + 1];
             ++x) {
          blend(x, y, area.colour, area.opacity);
        }
      }
    }
  }

  void draw(const PlotLine& line) {
    // A square of the line's width stamped every quarter pixel, each pixel at most once a line.
    std::vector<bool> touched(static_cast<std::size_t>(width_) * height_);
    const double half = line.width / 2;
    double travelled = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const PlotPoint a = line.points[i - 1], b = line.points[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // At least one step, so that a segment of no length still stamps its point and t never
      // divides by zero.
      const int steps = std::max(1, static_cast<int>(std::ceil(length * 4)));
      for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        // Odd stretches are the gaps: a dash of 4 draws 0 to 4 and skips 4 to 8. Counting from
        // travelled carries the pattern on across the corners.
        if (line.dash > 0 && static_cast<long>((travelled + t * length) / line.dash) % 2 == 1)
          continue;
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        // Takes the rows whose centres the stamp covers: at y = 10, width 1 gives row 10 and width
        // 2 gives rows 9 and 10.
        for (int py = static_cast<int>(std::floor(y - half + 0.5));
             py <= static_cast<int>(std::floor(y + half - 0.5)); ++py) {
          for (int px = static_cast<int>(std::floor(x - half + 0.5));
               px <= static_cast<int>(std::floor(x + half - 0.5)); ++px) {
            // Has to come before the index: px = -1 on row 1 would otherwise mean the last pixel
            // of row 0.
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            const std::size_t at = static_cast<std::size_t>(py) * width_ + px;
            if (touched[at]) continue;
            touched[at] = true;
            blend(px, py, line.colour, 1);
          }
        }
      }
      travelled += length;
    }
  }

  void draw(const PlotText& text) {
    const double length = 8.0 * static_cast<double>(text.text.size());
    const double shift = text.anchor == TextAnchor::start    ? 0
                         : text.anchor == TextAnchor::middle ? length / 2
                                                             : length;
    const int baseline = 12;  // the glyphs' baseline row
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      // The cast keeps the index from going negative where char is signed.
      const Glyph& glyph = kGlyphs[static_cast<unsigned char>(text.text[i])];
      for (int gy = 0; gy < 16; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
          // The top bit is the glyph's leftmost column.
          if (!(glyph[gy] & (0x80 >> gx))) continue;
          // Along the text and across it, from the anchor.
          const double along = -shift + 8.0 * static_cast<double>(i) + gx + 0.5;
          const double across = gy - baseline + 0.5;
          const double x = text.upright ? text.x + across : text.x + along;
          const double y = text.upright ? text.y - along : text.y + across;
          blend(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), text.colour, 1);
        }
      }
    }
  }

  std::vector<std::uint8_t> take() { return std::move(pixels_); }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

std::vector<std::uint8_t> pixelsOf(const PlotScene& scene) {
  Canvas canvas(scene.width, scene.height, scene.background);
  for (const PlotStep& step : scene.steps) {
    std::visit([&](const auto& s) { canvas.draw(s); }, step);
  }
  return canvas.take();
}

}  // namespace tolvanek
