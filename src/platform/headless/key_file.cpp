/*
 * Opens a key script by path or from standard input and returns a reader that pulls bytes from its
 * descriptor. The readers share ownership of the descriptor, so it stays open as long as one of
 * them can still ask for bytes. A regular file is parsed once to its end and then wound back for
 * the reader that is returned.
 */
#include "platform/headless/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tolvanek {
namespace {

// An open key file, closed with the last reader that uses it (standard input stays open).
class KeyDescriptor {
 public:
  KeyDescriptor(int descriptor, std::string name)
      : descriptor_(descriptor), name_(std::move(name)) {}
  ~KeyDescriptor() {
    if (descriptor_ != STDIN_FILENO) ::close(descriptor_);
  }
  KeyDescriptor(const KeyDescriptor&) = delete;
  KeyDescriptor& operator=(const KeyDescriptor&) = delete;

  int get() const { return descriptor_; }

  // A read interrupted by a signal is tried again; 0 passes through and tells the reader that the
  // script has ended.
  std::size_t read(char* buffer, std::size_t size) const {
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) {
        throw KeyScriptError("cannot read the key file " + name_ + ": " + std::strerror(errno));
      }
    }
  }

 private:
  int descriptor_;
  std::string name_;
};

KeyScriptReader readerOf(const std::shared_ptr<KeyDescriptor>& file) {
  return KeyScriptReader(
      [file](char* buffer, std::size_t size) { return file->read(buffer, size); });
}

}  // namespace

KeyScriptReader openKeyFile(const std::string& file) {
  const bool standardInput = file == "-";
  const std::string name = standardInput ? "on standard input" : file;
  const int descriptor = standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    throw KeyScriptError("cannot read the key file " + file + ": " + std::strerror(errno));
  }
  // From here the shared object owns the descriptor, so the throws below close it.
  const auto opened = std::make_shared<KeyDescriptor>(descriptor, name);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    throw KeyScriptError("cannot read the key file " + name + ": " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) throw KeyScriptError("the key file " + name + " is a folder");
  if (S_ISREG(status.st_mode)) {
    // Standard input may already stand past its beginning, so the position found here is restored,
    // not 0.
    const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
    KeyScriptReader check = readerOf(opened);
    while (check.next()) {
    }
    if (start < 0 || ::lseek(descriptor, start, SEEK_SET) != start) {
      throw KeyScriptError("cannot read the key file " + name + ": " + std::strerror(errno));
    }
  }
  // A fresh reader is needed, since the checking one has reached its end and asks its source no
  // more.
  return readerOf(opened);
}

}  // namespace tolvanek
