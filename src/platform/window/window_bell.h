// The bell: a short square-wave tone through the sound card, as a PC speaker gives it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace tolvanek {

inline constexpr int kBellSampleRate = 44100;  // mono, signed 16-bit samples
inline constexpr int kBellFrequency = 800;     // hertz
inline constexpr int kBellMilliseconds = 250;
inline constexpr std::int16_t kBellLevel = 6000;  // a quarter of full scale, or less

// The samples of one ring.
std::vector<std::int16_t> bellTone();

// Opens the sound device only while a tone plays, so that a waiting program keeps no audio
// thread busy. Without a sound device every ring is silent and the program runs on; the
// audio library's complaints about the missing device do not reach the terminal.
class Bell {
 public:
  Bell() = default;
  ~Bell();
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;

  // Queues a tone; false when none can sound (no sound device), so that the caller can show
  // the bell instead.
  bool ring();
  // Milliseconds until the tones rung so far have played, 0 when silent; the caller wakes
  // then and calls closeIfDone().
  std::uint32_t millisecondsLeft() const;
  void closeIfDone();

 private:
  void close();

  enum class Audio : std::uint8_t { notTried, started, missing };
  Audio audio_ = Audio::notTried;
  SDL_AudioDeviceID device_ = 0;
  std::uint64_t playsUntil_ = 0;  // SDL ticks
};

}  // namespace tolvanek
