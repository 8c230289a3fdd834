// The checks a typed frequency must pass before a design is calculated. The entry screens show
// the message of a failed check in place of the field's label; the design command prints it.
#pragma once

#include <optional>
#include <string_view>

namespace tolvanek {

// The frequencies above this are beyond practical range.
inline constexpr float kHighestFrequency = 112000000.0f;

// The message of the first check that the stored single fails, nothing when it passes.
// Low pass, high pass and notch: above 0 and not beyond practical range.
std::optional<std::string_view> cutoffRejection(float cutoff);
// The band pass's lower cutoff: above 0, with no upper limit of its own.
std::optional<std::string_view> lowerCutoffRejection(float lowerCutoff);
// The band pass's upper cutoff: above 0, at least 1 Hz above the lower one, not beyond range.
std::optional<std::string_view> upperCutoffRejection(float lowerCutoff, float upperCutoff);

}  // namespace tolvanek
