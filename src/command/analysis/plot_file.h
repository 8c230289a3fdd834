// Writing a plot to the file the user named: SVG or PNG by the name's ending, written whole into
// a hidden file beside it and renamed over it only once complete, so that a failure never
// leaves a partial plot behind.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "command/analysis/plot_scene.h"

namespace tolvanek {

enum class PlotFormat { svg, png };

// ".svg" or ".png", in any case; nothing for any other ending.
std::optional<PlotFormat> plotFormatOf(const std::filesystem::path& path);

// The file could not be written; what() is "cannot write PATH: reason".
class PlotFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void writePlot(const std::filesystem::path& path, PlotFormat format, const PlotScene& scene);

}  // namespace tolvanek
