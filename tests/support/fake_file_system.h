// A file system in memory for the tests: files as byte strings, folders by name, and the errno
// value an open or a read fails with, so every way the disk can fail can be shown.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "program/file_system.h"

namespace tolvanek::testing {

class FakeFileSystem final : public FileSystem {
 public:
  std::map<std::filesystem::path, std::string> files;
  std::set<std::filesystem::path> folders;
  std::set<std::filesystem::path> devices;  // FIFOs, devices: not plain files
  std::optional<int> openFault;             // every open fails with this errno
  std::optional<int> readFault;             // every read fails with this errno
  std::optional<std::uint64_t> sizeShown;   // the size an open file tells, if not its own
  int openFiles = 0;                        // files open now

  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
    if (openFault) throw FileFault{*openFault};
    if (folders.contains(path)) throw FileFault{EISDIR};
    if (devices.contains(path)) throw FileFault{EINVAL};
    const auto file = files.find(path);
    if (file == files.end()) throw FileFault{ENOENT};
    return std::make_unique<File>(*this, file->second);
  }
  bool isFolder(const std::filesystem::path& path) override { return folders.contains(path); }

 private:
  class File final : public ReadableFile {
   public:
    File(FakeFileSystem& owner, const std::string& bytes)
        : owner_(owner), bytes_(bytes), size_(owner.sizeShown.value_or(bytes.size())) {
      ++owner_.openFiles;
    }
    ~File() override { --owner_.openFiles; }
    std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
      if (owner_.readFault) throw FileFault{*owner_.readFault};
      if (offset >= bytes_.size()) return 0;
      const std::size_t count = std::min<std::size_t>(bytes.size(), bytes_.size() - offset);
      std::memcpy(bytes.data(), bytes_.data() + offset, count);
      return count;
    }
    std::uint64_t size() const override { return size_; }

   private:
    FakeFileSystem& owner_;
    const std::string& bytes_;
    std::uint64_t size_;
  };
};

// For tests of stages that never open a file: any open fails as a missing file would.
inline FakeFileSystem& noFiles() {
  static FakeFileSystem files;
  return files;
}

}  // namespace tolvanek::testing
