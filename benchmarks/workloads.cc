#include "benchmarks/workloads.h"

#include <iterator>
#include <random>
#include <utility>

namespace dutch::bench {

NumberSet MakeNumbers(int min_digits, int max_digits, int count) {
  std::mt19937 random(20240501u + static_cast<unsigned>(max_digits));
  NumberSet set;
  for (int i = 0; i < count; ++i) {
    const int length =
        min_digits + static_cast<int>(random() % (max_digits - min_digits + 1));
    std::u16string digits;
    std::int64_t value = 0;
    for (int d = 0; d < length; ++d) {
      const int digit = static_cast<int>(d == 0 && length > 1 ? 1 + random() % 9
                                                              : random() % 10);
      digits.push_back(static_cast<char16_t>(u'0' + digit));
      value = value * 10 + digit;
    }
    set.digits.push_back(std::move(digits));
    set.values.push_back(value);
  }
  return set;
}

std::u16string CycledDigits(std::size_t count) {
  static constexpr char16_t kCycle[] = u"123456789000405060700890";
  std::u16string digits(count, u'0');
  for (std::size_t i = 0; i < count; ++i) {
    digits[i] = kCycle[i % (std::size(kCycle) - 1)];
  }
  if (count != 0) digits.back() = u'7';
  return digits;
}

host::Formula::Node AddOverview(host::Formula& f) {
  return f.Line({f.Character(u'2'), f.Fraction(f.Text(u"3"), f.Text(u"4")),
                 f.Character(u'+'), f.Character(u'x'), f.Power(f.Text(u"2"))});
}

}  // namespace dutch::bench
