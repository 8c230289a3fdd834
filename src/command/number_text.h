// How the design command writes numbers: every number-to-text rule of its reports, its messages
// and its plot labels, each named for what it writes.
#pragma once

#include <string>
#include <string_view>

namespace tolvanek {

// The shortest text that reads back to the same value ("1000", "0.5", "1.5e+08"): frequencies
// in messages, every number of CSV and SPICE.
std::string shortestText(float value);
std::string shortestText(double value);
// The same appended to `text`, without a string of its own.
void appendShortestText(std::string& text, float value);
void appendShortestText(std::string& text, double value);

// The value in plain digits where that is short enough to read ("113000000", "0.5"), otherwise
// its shortest text. A single is written as a single reads ("0.1"), a typed double as typed.
std::string plainDigits(float value);
std::string plainDigits(double value);

// The value to `digits` significant digits, trailing zeros dropped, exponent when printf's %g
// would use one: "45.9783" (6), "-12.71" (4).
std::string significantDigits(double value, int digits);

// A value in engineering notation with six significant digits: "994.718 Hz", "8.2 kΩ".
std::string engineering(long double value, std::string_view unit);

// A percentage with its sign and four significant digits: "+12.71 %".
std::string signedPercent(long double percent);

// The same to three significant digits, as the plot's marks give it: "+12.7 %", "-0.528 %".
std::string shortSignedPercent(double percent);

// Whether a depth is an exact null: a twin T whose parts balance (R1 = R2 = 2 R3,
// C3 = 2 C1 = 2 C2) has no finite depth, and what the arithmetic leaves of it lies far below
// -200 dB, deeper than any real part could reach. Text says "an exact null", JSON null, CSV
// leaves the field empty.
bool isExactNull(long double db);

// A level that may be an exact null, four digits: "-52.31 dB", "an exact null".
std::string decibelText(long double db);

// A frequency as the plot labels it: 4 significant digits, trailing zeros dropped, with an SI
// prefix: "59.51 Hz", "5.636 kHz", "1 MHz", "100 mHz".
std::string hertzText(double hertz);

// A value rounded to a whole number: "-40", "90".
std::string wholeText(double value);

// The double whose shortest text is the single's shortest text, so JSON writes "1e-07" and not
// the single's exact binary value.
double asWritten(float value);
// A figure as a single holds it, to a single's 7 digits: 59.57171, not 59.57170867919922; not a
// number and the infinities as they are.
double asDrawn(double value);

}  // namespace tolvanek
