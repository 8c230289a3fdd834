// Writing a batch's rows whole.

#include "command/batch_rows.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>

namespace tolvanek {
namespace {

// A signal from outside ends the batch with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gWritingRow = 0;
volatile std::sig_atomic_t gStopSignal = 0;
std::array<struct sigaction, kStopSignals.size()> gPreviousStops{};
struct sigaction gPreviousFileSize {};

// Between rows nothing is held back, so the program can end at once; within a row it ends
// when the row is written.
void onStopSignal(int signal) {
  if (gWritingRow == 0 || gStopSignal != 0) _exit(kSignalStatusBase + signal);
  gStopSignal = signal;
}

void markRow(bool writing) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gWritingRow = writing ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Takes the `written` bytes of a row that could not be finished back off a plain file.
void cutBack(int descriptor, std::size_t written) {
  const int error = errno;
  struct stat status {};
  if (written > 0 && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
    const auto length = static_cast<off_t>(written);
    if (end >= length && ::ftruncate(descriptor, end - length) == 0) {
      ::lseek(descriptor, end - length, SEEK_SET);
    }
  }
  errno = error;
}

}  // namespace

bool StreamRows::write(std::string_view row) {
  out_.write(row.data(), static_cast<std::streamsize>(row.size()));
  out_.flush();
  return static_cast<bool>(out_);
}

DescriptorRows::DescriptorRows(int descriptor) : descriptor_(descriptor) {
  gStopSignal = 0;
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int signal : kStopSignals) sigaddset(&stop.sa_mask, signal);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &gPreviousStops[i]);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (gPreviousStops[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &stop, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &gPreviousFileSize);
}

DescriptorRows::~DescriptorRows() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &gPreviousStops[i], nullptr);
  }
  sigaction(SIGXFSZ, &gPreviousFileSize, nullptr);
}

bool DescriptorRows::write(std::string_view row) {
  markRow(true);
  std::size_t written = 0;
  while (written < row.size()) {
    const ssize_t count = ::write(descriptor_, row.data() + written, row.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = count < 0 ? errno : EIO;
      cutBack(descriptor_, written);
      break;
    }
  }
  markRow(false);
  return written == row.size();
}

std::string DescriptorRows::fault() const {
  if (error_ == EBADF) return "standard output is not open for writing";
  return std::strerror(error_);
}

int DescriptorRows::stopSignal() const {
  return gStopSignal;
}

}  // namespace tolvanek
