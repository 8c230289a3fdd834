// Files of this machine read by offset with pread, so a read never depends on a file position.

#include "platform/files/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvanek {
namespace {

class HostFile final : public ReadableFile {
 public:
  HostFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~HostFile() override { ::close(descriptor_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
    for (;;) {
      const ssize_t count =
          ::pread(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) throw FileFault{errno};
    }
  }

  std::uint64_t size() const override { return size_; }

 private:
  int descriptor_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> HostFileSystem::openForReading(const std::filesystem::path& path) {
  // Without O_NONBLOCK a FIFO would wait here for a writer, and a device might wait too.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) throw FileFault{errno};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    throw FileFault{error};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw FileFault{S_ISDIR(status.st_mode) ? EISDIR : EINVAL};
  }
  return std::make_unique<HostFile>(descriptor, static_cast<std::uint64_t>(status.st_size));
}

bool HostFileSystem::isFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

}  // namespace tolvanek
