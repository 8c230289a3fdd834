#include "command/analysis/plot_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace tolvanek {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
  throw PlotFileError("cannot write " + path.string() + ": " + reason);
}

// Writes the PNG to an open stream; false on any failure of libpng or the stream.
bool writePngTo(std::FILE* file, const PlotScene& scene) {
  const std::vector<std::uint8_t> pixels = pixelsOf(scene);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(scene.width),
               static_cast<png_uint_32>(scene.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < scene.height; ++y) {
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * scene.width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<PlotFormat> plotFormatOf(const std::filesystem::path& path) {
  std::string ending = path.extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending == ".svg") return PlotFormat::svg;
  if (ending == ".png") return PlotFormat::png;
  return std::nullopt;
}

void writePlot(const std::filesystem::path& path, PlotFormat format, const PlotScene& scene) {
  if (path.filename().empty()) fail(path, "no file name");
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) fail(path, std::strerror(errno));
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    const int error = errno;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    fail(path, std::strerror(error));
  }
  bool written;
  if (format == PlotFormat::svg) {
    const std::string text = svgOf(scene);
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  } else {
    written = writePngTo(file, scene);
  }
  int error = written ? 0 : (errno ? errno : EIO);
  if (std::fflush(file) != 0 && !error) error = errno;
  if (std::fclose(file) != 0 && !error) error = errno;
  // mkstemp makes the file private; a plot is as readable as any file the user writes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (!error && ::chmod(temporary.c_str(), 0666 & ~mask) != 0) error = errno;
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    fail(path, std::strerror(error));
  }
}

}  // namespace tolvanek
