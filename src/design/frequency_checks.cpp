// The frequency checks and their messages.

#include "design/frequency_checks.h"

namespace tolvanek {
namespace {

std::optional<std::string_view> signRejection(float frequency) {
  if (frequency < 0) return "Cutoff frequency must be a positive value.";
  if (frequency == 0) return "Cutoff frequency can't be 0.";
  return std::nullopt;
}

constexpr std::string_view kBeyondRange = "Frequency is beyond practical range.";

}  // namespace

std::optional<std::string_view> cutoffRejection(float cutoff) {
  if (auto message = signRejection(cutoff)) return message;
  if (cutoff > kHighestFrequency) return kBeyondRange;
  return std::nullopt;
}

std::optional<std::string_view> lowerCutoffRejection(float lowerCutoff) {
  return signRejection(lowerCutoff);
}

std::optional<std::string_view> upperCutoffRejection(float lowerCutoff, float upperCutoff) {
  if (auto message = signRejection(upperCutoff)) return message;
  // The sum is formed in double precision and is not rounded to single before the comparison.
  if (upperCutoff < static_cast<double>(lowerCutoff) + 1.0) {
    return "Upper Cutoff must be more then lower cutoff.";
  }
  if (upperCutoff > kHighestFrequency) return kBeyondRange;
  return std::nullopt;
}

}  // namespace tolvanek
