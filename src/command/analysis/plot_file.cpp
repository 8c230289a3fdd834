#include "command/analysis/plot_file.h"

#include <fcntl.h>
#if __has_include(<png.h>)
#include <png.h>
#define TOLVANEK_HAS_PNG 1
#endif
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace tolvanek {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
  throw PlotFileError("cannot write " + path.string() + ": " + reason);
}

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  fail(path, std::strerror(error));
}

// ---- The PNG, encoded in memory ----

#ifdef TOLVANEK_HAS_PNG

// Where libpng puts the file and what went wrong. Its errors and warnings come here instead of
// standard error, so that a failure reaches the user as the command's one line.
struct PngSink {
  std::string bytes;
  char error[128] = "";
};

void onPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  bool full = false;
  try {
    static_cast<PngSink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), length);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(png, "out of memory");  // jumps back to the encoder
}

void flushPng(png_structp) {}

// Encodes 8-bit RGB rows into `sink`; false with sink.error on a failure. The error jump lands
// here, where no local has a destructor to skip.
bool encodePng(const std::uint8_t* pixels, int width, int height, PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink.error, sizeof sink.error, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, appendPng, flushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string pngOf(const std::filesystem::path& path, const PlotScene& scene) {
  const std::vector<std::uint8_t> pixels = pixelsOf(scene);
  PngSink sink;
  if (!encodePng(pixels.data(), scene.width, scene.height, sink)) fail(path, sink.error);
  return std::move(sink.bytes);
}

#else  // a build without libpng (the web page's): SVG plots only

std::string pngOf(const std::filesystem::path& path, const PlotScene&) {
  fail(path, "this build of tolvanek writes SVG plots only");
}

#endif

// ---- Writing the bytes ----

// The signals that end the program from outside, and the one a file size limit raises, held
// back while the plot is written: none of them leaves a temporary file behind or cuts the plot
// short, and each acts as before once the file is whole or gone. A file size limit met here is
// the write's failure (EFBIG), reported as such, so its signal is taken back.
class HeldSignals {
 public:
  HeldSignals() {
    sigemptyset(&held_);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaddset(&held_, signal);
    pthread_sigmask(SIG_BLOCK, &held_, &previous_);
  }
  ~HeldSignals() {
    sigset_t pending;
    if (!sigismember(&previous_, SIGXFSZ) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGXFSZ)) {
      sigset_t size;
      sigemptyset(&size);
      sigaddset(&size, SIGXFSZ);
      const timespec atOnce{};
      sigtimedwait(&size, nullptr, &atOnce);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t held_, previous_;
};

// 0 or the errno of the first failure.
int writeAll(int descriptor, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    done += static_cast<std::size_t>(count);
  }
  return 0;
}

// Flushes a regular file to its disk and closes it: a quota or a network disk may report a
// failure only here. 0 or the errno of the first failure.
int finish(int descriptor, int error) {
  if (!error && ::fsync(descriptor) != 0 && errno != EINVAL) error = errno;
  if (::close(descriptor) != 0 && !error && errno != EINTR) error = errno;
  return error;
}

int currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<int>(mask);
}

// Writes the plot whole into a new hidden file beside `target` and renames it over the target:
// with the old file's mode, owner and group, or as a new file's. False, with nothing left, when
// that file cannot be made or cannot have the old one's owner: the caller writes in place.
bool replace(const std::filesystem::path& path, const std::filesystem::path& target,
             const std::string& bytes, const struct stat* old) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // A long name keeps its head: "." and ".XXXXXX" must fit in the folder's longest name.
  long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 8) longest = NAME_MAX;
  std::string name = target.filename().string();
  if (name.size() > static_cast<std::size_t>(longest - 8)) {
    name.resize(static_cast<std::size_t>(longest - 8));
  }
  std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat made {};
  if (old && ::fchown(descriptor, old->st_uid, old->st_gid) != 0 &&
      (::fstat(descriptor, &made) != 0 || made.st_uid != old->st_uid ||
       made.st_gid != old->st_gid)) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return false;
  }
  const mode_t mode = old ? old->st_mode & 07777 : 0666 & ~static_cast<mode_t>(currentUmask());
  int error = ::fchmod(descriptor, mode) != 0 ? errno : 0;
  if (!error) error = writeAll(descriptor, bytes);
  error = finish(descriptor, error);
  if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    fail(path, error);
  }
  return true;
}

enum class InPlace { create, overwrite, stream };

// Writes the plot into the file itself. A file made here is removed again on a failure; an
// existing one is overwritten only once room for the plot is reserved and within the file size
// limit, so that a full disk leaves it as it was. A device or a FIFO is written as it is.
void writeInPlace(const std::filesystem::path& path, const std::filesystem::path& target,
                  const std::string& bytes, InPlace how) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (how == InPlace::create) flags |= O_CREAT | O_EXCL;
  if (how == InPlace::stream) flags |= O_NONBLOCK;  // a FIFO without a reader fails at once
  const int descriptor = ::open(target.c_str(), flags, 0666);
  if (descriptor < 0) fail(path, errno);
  const auto giveUp = [&](int error) {
    ::close(descriptor);
    if (how == InPlace::create) ::unlink(target.c_str());
    fail(path, error);
  };
  if (how == InPlace::stream) {
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
      giveUp(errno);
    }
    const int error = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 && !error && errno != EINTR) fail(path, errno);
    if (error) fail(path, error);
    return;
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes.size() > limit.rlim_cur) {
    giveUp(EFBIG);
  }
  const auto size = static_cast<off_t>(bytes.size());
#ifndef __EMSCRIPTEN__  // the web page's files are in its memory, with nothing to reserve
  if (how == InPlace::overwrite) {
    const int reserved = ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size);
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
      giveUp(errno);
    }
  }
#endif
  int error = writeAll(descriptor, bytes);
  if (!error && ::ftruncate(descriptor, size) != 0) error = errno;
  error = finish(descriptor, error);
  if (error) {
    if (how == InPlace::create) ::unlink(target.c_str());
    fail(path, error);
  }
}

// The name a dangling symbolic link leads to, followed link by link; the path itself when it is
// no link.
std::filesystem::path danglingTarget(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int links = 0;; ++links) {
    struct stat entry {};
    if (::lstat(at.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return at;
    if (links == 40) fail(path, ELOOP);
    std::string to(PATH_MAX, '\0');
    const ssize_t length = ::readlink(at.c_str(), to.data(), to.size());
    if (length < 0) fail(path, errno);
    to.resize(static_cast<std::size_t>(length));
    at =
        std::filesystem::path(to).is_absolute() ? std::filesystem::path(to) : at.parent_path() / to;
  }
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
  const std::string bytes = format == PlotFormat::svg ? svgOf(scene) : pngOf(path, scene);
  HeldSignals held;
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) {
    if (errno != ENOENT) fail(path, errno);
    const std::filesystem::path target = danglingTarget(path);
    if (!replace(path, target, bytes, nullptr)) writeInPlace(path, target, bytes, InPlace::create);
    return;
  }
  if (S_ISDIR(old.st_mode)) fail(path, EISDIR);
  if (!S_ISREG(old.st_mode)) return writeInPlace(path, path, bytes, InPlace::stream);
  // A file the user may not write stays as it is, as the shell's > leaves it.
  if (::access(path.c_str(), W_OK) != 0) fail(path, errno);
  // Through symbolic links to the file itself, so that each link still leads to the plot.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  const std::filesystem::path target = real ? std::filesystem::path(real.get()) : path;
  // Every name of a file with several sees the plot only when it is written in place.
  if (old.st_nlink > 1 || !real || !replace(path, target, bytes, &old)) {
    writeInPlace(path, target, bytes, InPlace::overwrite);
  }
}

}  // namespace tolvanek
