#include "platform/window/window_bell.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tolvanek {
namespace {

// Tones beyond this much queued sound are dropped, so that a held key cannot pile them up.
constexpr std::uint64_t kLongestQueue = 1000;  // milliseconds
constexpr std::uint32_t kDrainMargin = 100;    // milliseconds

// Runs `open` with standard error on /dev/null: the audio library writes its complaints
// about a missing sound card straight there, eight lines a try, which tell a user of this
// program nothing to act on.
template <class Open>
auto withoutAudioLibraryMessages(Open open) {
  std::fflush(stderr);
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool quiet = saved >= 0 && nowhere >= 0 && ::dup2(nowhere, STDERR_FILENO) >= 0;
  const auto result = open();
  if (quiet) ::dup2(saved, STDERR_FILENO);
  if (nowhere >= 0) ::close(nowhere);
  if (saved >= 0) ::close(saved);
  return result;
}

}  // namespace

std::vector<std::int16_t> bellTone() {
  constexpr int kSamples = kBellSampleRate * kBellMilliseconds / 1000;
  std::vector<std::int16_t> samples(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    // High for the first half of each period, low for the second.
    const bool high = (2L * i * kBellFrequency / kBellSampleRate) % 2 == 0;
    samples[i] = high ? kBellLevel : static_cast<std::int16_t>(-kBellLevel);
  }
  return samples;
}

Bell::~Bell() {
  close();
  if (audio_ == Audio::started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Bell::ring() {
  // Sound starts at the first ring: a program that never rings keeps no audio threads.
  if (audio_ == Audio::notTried) {
    const int started =
        withoutAudioLibraryMessages([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); });
    audio_ = started == 0 ? Audio::started : Audio::missing;
  }
  if (audio_ != Audio::started) return false;
  const std::uint64_t now = SDL_GetTicks64();
  if (playsUntil_ > now + kLongestQueue) return true;
  if (device_ == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = kBellSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    device_ = withoutAudioLibraryMessages(
        [&] { return SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0); });
    if (device_ == 0) return false;  // no sound device now
    SDL_PauseAudioDevice(device_, 0);
  }
  static const std::vector<std::int16_t> tone = bellTone();
  SDL_QueueAudio(device_, tone.data(), static_cast<Uint32>(tone.size() * sizeof tone[0]));
  playsUntil_ = std::max(playsUntil_, now) + kBellMilliseconds;
  return true;
}

std::uint32_t Bell::millisecondsLeft() const {
  if (device_ == 0) return 0;
  // A little longer than the tones, for the sound device's own buffer; and again a little
  // while sound is still queued.
  const std::uint64_t now = SDL_GetTicks64();
  const std::uint64_t end = playsUntil_ + kDrainMargin;
  return end > now ? static_cast<std::uint32_t>(end - now) : kDrainMargin;
}

void Bell::closeIfDone() {
  if (device_ == 0 || SDL_GetTicks64() < playsUntil_ + kDrainMargin) return;
  if (SDL_GetQueuedAudioSize(device_) == 0) close();
}

void Bell::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace tolvanek
