/*
 * Gives out one shared clock, built on first use, that reads the real monotonic time.
 */
#include "engine/base/tick_clock.h"

#include "engine/base/memory/no_destructor.h"

namespace base {

const DefaultTickClock* DefaultTickClock::GetInstance() {
  static const NoDestructor<DefaultTickClock> instance;
  return instance.get();
}

TimeTicks DefaultTickClock::NowTicks() const { return TimeTicks::Now(); }

}  // namespace base
