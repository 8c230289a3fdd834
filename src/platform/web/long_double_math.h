// The exponential, logarithms and powers of a long double to a long double's precision, for
// the web page: its C library computes them for its 128-bit long double in double precision,
// which put the figures the design command finds by a search (the notch, loaded band edges)
// apart from the desktop's in their eleventh digit. Plain code, built and tested on the
// desktop too; the page's build links them in as expl, logl, log10l and powl.
#pragma once

namespace tolvanek::long_double_math {

long double exp(long double x);
long double log(long double x);
long double log10(long double x);
long double pow(long double x, long double y);

}  // namespace tolvanek::long_double_math
