// The library that the load-on-first-use tests reach through stubs: functions whose results depend on every
// argument, in every register and on the stack, so that a stub that lost one gives a wrong result.

#include <cstdarg>

extern "C" {

// Six integer registers, eight vector registers and two more of each on the stack.
__attribute__((visibility("default"))) double WeighEveryArgument(long a1, long a2, long a3, long a4, long a5, long a6,
                                                                 double d1, double d2, double d3, double d4, double d5,
                                                                 double d6, double d7, double d8, long a7, double d9,
                                                                 long a8, double d10) {
  return 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 0.5 * d1 + 0.25 * d2 + 0.125 * d3 +
         1.5 * d4 + 2.5 * d5 + 3.5 * d6 + 4.5 * d7 + 5.5 * d8 + 6.5 * d9 + 7.5 * d10;
}

// A variadic call: `count` pairs of (int weight, double value); the caller's count of vector registers in rax
// must reach the function unchanged.
__attribute__((visibility("default"))) double SumWeightedValues(int count, ...) {
  va_list arguments;
  va_start(arguments, count);
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    int weight = va_arg(arguments, int);
    sum += weight * va_arg(arguments, double);
  }
  va_end(arguments);
  return sum;
}

__attribute__((visibility("default"))) int AddOne(int value) { return value + 1; }

}  // extern "C"
