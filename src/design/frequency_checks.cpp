// The frequency checks and their messages.

#include "design/frequency_checks.h"

namespace tolvanek {
namespace {

// Negative zero compares equal to 0, so it is reported as zero, not as negative.
std::optional<FrequencyFault> signFault(float frequency) {
  if (frequency < 0) return FrequencyFault::negative;
  if (frequency == 0) return FrequencyFault::zero;
  return std::nullopt;
}

std::optional<std::string_view> messageOf(std::optional<FrequencyFault> fault) {
  if (!fault) return std::nullopt;
  return screenMessageOf(*fault);
}

}  // namespace

std::optional<FrequencyFault> cutoffFault(float cutoff) {
  if (auto fault = signFault(cutoff)) return fault;
  // The limit itself passes: 112000000 is accepted.
  if (cutoff > kHighestFrequency) return FrequencyFault::beyondRange;
  return std::nullopt;
}

// A lower cutoff above kHighestFrequency passes here, but no upper cutoff can then satisfy both
// the spacing and the range check of upperCutoffFault.
std::optional<FrequencyFault> lowerCutoffFault(float lowerCutoff) {
  return signFault(lowerCutoff);
}

// The spacing is tested before the range, so 150000000 over a lower cutoff of 200000000 is
// reported as notAboveLower. Double precision matters for large values: singles near 100000000 lie
// 8 apart, so adding 1 in single would give 100000000 again and let two equal cutoffs pass.
std::optional<FrequencyFault> upperCutoffFault(float lowerCutoff, float upperCutoff) {
  if (auto fault = signFault(upperCutoff)) return fault;
  // The sum is formed in double precision and is not rounded to single before the comparison.
  if (upperCutoff < static_cast<double>(lowerCutoff) + 1.0) return FrequencyFault::notAboveLower;
  if (upperCutoff > kHighestFrequency) return FrequencyFault::beyondRange;
  return std::nullopt;
}

std::string_view screenMessageOf(FrequencyFault fault) {
  switch (fault) {
    case FrequencyFault::negative:
      return "Cutoff frequency must be a positive value.";
    case FrequencyFault::zero:
      return "Cutoff frequency can't be 0.";
    case FrequencyFault::beyondRange:
      return "Frequency is beyond practical range.";
    case FrequencyFault::notAboveLower:
      break;
  }
  // Reached by notAboveLower through its break; standing after the switch, it gives every path a
  // return value.
  return "Upper Cutoff must be more then lower cutoff.";
}

std::optional<std::string_view> cutoffRejection(float cutoff) {
  return messageOf(cutoffFault(cutoff));
}

std::optional<std::string_view> lowerCutoffRejection(float lowerCutoff) {
  return messageOf(lowerCutoffFault(lowerCutoff));
}

std::optional<std::string_view> upperCutoffRejection(float lowerCutoff, float upperCutoff) {
  return messageOf(upperCutoffFault(lowerCutoff, upperCutoff));
}

}  // namespace tolvanek
