// The file system as the program sees it: files opened for reading at byte offsets. The
// resistor tables are read through it, so a test can stand in for the disk and fail in every
// way the disk can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tolvanek {

// A failed file operation, as the errno value the host gave for it.
struct FileFault {
  int error;
};

// A file open for reading; closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to bytes.size() bytes from `offset`; returns how many were read, 0 at the end of
  // the file. Throws FileFault when the read fails.
  virtual std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) = 0;
  // The size of the file in bytes when it was opened; nothing is read beyond it.
  virtual std::uint64_t size() const = 0;
  // The bytes from `offset` that reads of up to `length` bytes would give, when the file holds
  // them in memory, unchanged for as long as it is open: a reader may use them in place of a
  // copy. Nothing when it does not hold them (the bytes are then to be read), as here.
  virtual std::span<const unsigned char> heldBytes(std::uint64_t offset, std::size_t length) {
    (void)offset, (void)length;
    return {};
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a plain file for reading. Throws FileFault when it cannot be opened; a folder in
  // place of the file is EISDIR, anything else that is not a plain file (a FIFO, a device, a
  // socket) is EINVAL. Opening never waits for a writer or a device.
  virtual std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) = 0;
  // Whether `path` names a folder (false when it does not exist or cannot be examined).
  virtual bool isFolder(const std::filesystem::path& path) = 0;
};

}  // namespace tolvanek
