// Frequencies as engineers write them on the design command's line and in its batch files.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tolvanek {

// The value in hertz of `text`: a decimal number with an optional sign, fraction and exponent
// ("1000", "-5", "1e3", ".5"), or digits with a prefix in place of the decimal point ("4k7"),
// then an optional prefix (p n u µ m k K M G, or meg for mega) and an optional unit "Hz", with
// at most one blank before them ("15kHz", "60 Hz", "2.2M", "1meg"). A prefix keeps its case,
// m milli and M mega, and k and K are both kilo; the unit and "meg" are read in any case, so
// "1mhz" is a millihertz and "1MHZ" and "1MEG" a megahertz. Nothing for any other text, an
// exponent together with a prefix, or a value beyond the double range.
std::optional<double> readFrequency(std::string_view text);

// The same reading with another unit: any of `units` (lower case, read in any case) in place of
// "Hz", or none ("4k7", "4.7 kohm", "100p", "20pF").
std::optional<double> readQuantity(std::string_view text, std::span<const std::string_view> units);

}  // namespace tolvanek
