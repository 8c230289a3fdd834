#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvanek {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kReasonSize = 128;

// Two colour numbers to a byte, the left pixel in the high half, as a 4-bit PNG row holds them.
// `count` is the number of bytes out; `pixels` holds twice as many.
void packRow(const std::uint8_t* pixels, std::uint8_t* out, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // 32 pixels at a time: in each 16-bit lane the left pixel is the low byte.
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (; i + 16 <= count; i += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(pixels + 2 * i);
    const __m128i first = _mm_loadu_si128(in);
    const __m128i second = _mm_loadu_si128(in + 1);
    const __m128i packedFirst =
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, lowBytes), 4), _mm_srli_epi16(first, 8));
    const __m128i packedSecond =
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(second, lowBytes), 4), _mm_srli_epi16(second, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(packedFirst, packedSecond));
  }
#endif
  for (; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>(pixels[2 * i] << 4 | pixels[2 * i + 1]);
  }
}

// libpng's errors and warnings stay out of standard error: the caller reports a failure in its
// own words. An error jumps back to the encoder, keeping libpng's text for when errno has none.
void onPngError(png_structp png, png_const_charp message) {
  auto* reason = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(reason, kReasonSize, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Writes the PNG of `image` to `file`, packing each row into `row` (half the width, rounded up);
// false with `reason` (kReasonSize bytes) when libpng fails. The error jump lands here, where no
// local has a destructor to skip.
bool encodePng(std::FILE* file, const IndexedImage& image, std::uint8_t* row, char* reason) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, onPngError, onPngWarning);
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
  // The screens are large even areas and a few lines: the fastest deflate level with no row
  // filter packs them within a few kilobytes at a fraction of the default's time.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  const auto half = static_cast<std::size_t>(image.width / 2);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* pixels = &image.pixels[static_cast<std::size_t>(y) * image.width];
    packRow(pixels, row, half);
    if (image.width % 2 != 0) row[half] = static_cast<std::uint8_t>(pixels[image.width - 1] << 4);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const std::filesystem::path& path, const IndexedImage& image) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width + 1) / 2);
  char reason[kReasonSize] = "out of memory";
  errno = 0;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file || !encodePng(file.get(), image, row.data(), reason)) {
    throw std::runtime_error("cannot write " + path.string() + ": " +
                             (errno ? std::strerror(errno) : reason));
  }
  // The last of the picture may still be buffered: a full disk shows only here.
  const bool failed = std::ferror(file.get()) != 0;
  if (std::fclose(file.release()) != 0 || failed) {
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  }
}

}  // namespace tolvanek
