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
  explicit HostFile(int descriptor) : descriptor_(descriptor) {}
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

 private:
  int descriptor_;
};

}  // namespace

std::unique_ptr<ReadableFile> HostFileSystem::openForReading(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw FileFault{errno};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    throw FileFault{error};
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    throw FileFault{EISDIR};
  }
  return std::make_unique<HostFile>(descriptor);
}

bool HostFileSystem::isFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

}  // namespace tolvanek
