#include "platform/web/long_double_math.h"

#include <array>
#include <cmath>
#include <limits>

namespace tolvanek::long_double_math {
namespace {

constexpr long double kLn2 = 0.693147180559945309417232121458176568075500134360255254120680L;
// ln 2 in two parts for the reduction of e^x: the first to 40 bits, so that its product with a
// power of two's exponent (15 bits) is exact; the second the rest.
constexpr long double kLn2High = 0.6931471805592082091607153415679931640625L;
constexpr long double kLn2Low = 7.371002565167798901834040130001343602552541206800094933936e-13L;
constexpr long double kLn10 = 2.30258509299404568401799145468436420760110148862877297603333L;
constexpr long double kSqrtHalf = 0.707106781186547524400844362104849039284835937688474036588L;
// Enough terms for a 113-bit mantissa, the longest a long double has: 1 / n! and 1 / (2n + 1),
// worked out by the compiler (a division costs the page as much as the rest of a term).
constexpr int kExpTerms = 28;
constexpr int kLogTerms = 24;

constexpr std::array<long double, kExpTerms + 1> kInverseFactorials = [] {
  std::array<long double, kExpTerms + 1> c{};
  c[0] = 1;
  for (int n = 1; n <= kExpTerms; ++n) c[n] = c[n - 1] / n;
  return c;
}();

constexpr std::array<long double, kLogTerms + 1> kInverseOdd = [] {
  std::array<long double, kLogTerms + 1> c{};
  for (int n = 0; n <= kLogTerms; ++n) c[n] = 1.0L / (2 * n + 1);
  return c;
}();

bool isWhole(long double y) {
  return std::isfinite(y) && std::floor(y) == y;
}

}  // namespace

// e^x = 2^k e^r with |r| <= ln 2 / 2, and e^r from its series.
long double exp(long double x) {
  if (std::isnan(x)) return x;
  if (x > 11357) return std::numeric_limits<long double>::infinity();
  if (x < -11433) return 0;
  const long double k = std::nearbyint(x / kLn2);
  const long double r = (x - k * kLn2High) - k * kLn2Low;
  long double sum = kInverseFactorials[kExpTerms];
  for (int n = kExpTerms - 1; n >= 0; --n) sum = sum * r + kInverseFactorials[n];
  return std::ldexp(sum, static_cast<int>(k));
}

// ln x = e ln 2 + ln m, m in [sqrt(1/2), sqrt(2)), and ln m = 2 atanh((m - 1) / (m + 1)) from
// its series.
long double log(long double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<long double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<long double>::infinity();
  if (std::isinf(x)) return x;
  int e = 0;
  long double m = std::frexp(x, &e);
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  const long double s = (m - 1) / (m + 1);
  const long double s2 = s * s;
  long double sum = kInverseOdd[kLogTerms];
  for (int n = kLogTerms - 1; n >= 0; --n) sum = sum * s2 + kInverseOdd[n];
  return e * kLn2 + 2 * s * sum;
}

long double log10(long double x) {
  return log(x) / kLn10;
}

// Whole powers by squaring, exactly where the factors allow; others as e^(y ln x).
long double pow(long double x, long double y) {
  if (y == 0) return 1;
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<long double>::quiet_NaN();
  if (isWhole(y) && std::fabs(y) <= 1024) {
    auto n = static_cast<long long>(std::fabs(y));
    long double result = 1, factor = x;
    for (; n != 0; n >>= 1) {
      if (n & 1) result *= factor;
      factor *= factor;
    }
    return y < 0 ? 1 / result : result;
  }
  if (x > 0 && std::isfinite(x) && std::isfinite(y)) return exp(y * log(x));
  return static_cast<long double>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace tolvanek::long_double_math
