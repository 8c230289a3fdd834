// Whole-file reads for the design command.

#include "command/buffered_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tolvanek {
namespace {

class BufferedFile final : public ReadableFile {
 public:
  explicit BufferedFile(std::unique_ptr<ReadableFile> file)
      : file_(std::move(file)), size_(file_->size()) {}

  std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
    if (file_) readWhole();
    if (offset >= contents_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(bytes.size(), contents_.size() - offset);
    std::memcpy(bytes.data(), contents_.data() + offset, count);
    return count;
  }
  std::uint64_t size() const override { return size_; }

 private:
  // A failed read throws its FileFault out of the first readAt, as an unbuffered read would.
  void readWhole() {
    std::array<unsigned char, 65536> chunk{};
    while (contents_.size() < size_) {  // no further than the size the file had when opened
      const std::size_t want = std::min<std::uint64_t>(chunk.size(), size_ - contents_.size());
      const std::size_t count = file_->readAt(contents_.size(), std::span(chunk).first(want));
      if (count == 0) break;
      contents_.insert(contents_.end(), chunk.begin(), chunk.begin() + count);
    }
    file_.reset();
  }

  std::unique_ptr<ReadableFile> file_;  // until it has been read
  std::uint64_t size_;
  std::vector<unsigned char> contents_;
};

}  // namespace

std::unique_ptr<ReadableFile> BufferedFileSystem::openForReading(
    const std::filesystem::path& path) {
  return std::make_unique<BufferedFile>(files_.openForReading(path));
}

}  // namespace tolvanek
