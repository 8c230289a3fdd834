// The checks a typed frequency must pass before a design is calculated. The entry screens show
// the message of a failed check in place of the field's label; the design command says the
// reason in its own words.
#pragma once

#include <optional>
#include <string_view>

namespace tolvanek {

// The frequencies above this are beyond practical range.
inline constexpr float kHighestFrequency = 112000000.0f;

// Why a frequency is refused.
enum class FrequencyFault {
  negative,
  zero,
  beyondRange,    // above kHighestFrequency
  notAboveLower,  // a band pass's upper cutoff less than 1 Hz above the lower one
};

// The first check that the stored single fails, nothing when it passes.
// Low pass, high pass and notch: above 0 and not beyond practical range.
std::optional<FrequencyFault> cutoffFault(float cutoff);
// The band pass's lower cutoff: above 0, with no upper limit of its own.
std::optional<FrequencyFault> lowerCutoffFault(float lowerCutoff);
// The band pass's upper cutoff: above 0, at least 1 Hz above the lower one, not beyond range.
std::optional<FrequencyFault> upperCutoffFault(float lowerCutoff, float upperCutoff);

// The entry screens' message of a fault ("Cutoff frequency can't be 0.").
std::string_view screenMessageOf(FrequencyFault fault);

// The screens' message of the first check that fails, nothing when all pass.
std::optional<std::string_view> cutoffRejection(float cutoff);
std::optional<std::string_view> lowerCutoffRejection(float lowerCutoff);
std::optional<std::string_view> upperCutoffRejection(float lowerCutoff, float upperCutoff);

}  // namespace tolvanek
