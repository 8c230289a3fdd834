// The web page's C library functions of a long double that it computes in double precision,
// replaced by ours (long_double_math.h): the linker takes these before the library's.

#include "platform/web/long_double_math.h"

extern "C" {

long double expl(long double x) {
  return tolvanek::long_double_math::exp(x);
}
long double logl(long double x) {
  return tolvanek::long_double_math::log(x);
}
long double log10l(long double x) {
  return tolvanek::long_double_math::log10(x);
}
long double powl(long double x, long double y) {
  return tolvanek::long_double_math::pow(x, y);
}

}  // extern "C"
