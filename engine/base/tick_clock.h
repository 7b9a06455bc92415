#pragma once

// A source of monotonic time that code can be handed, so that tests can give it a mock clock instead of the
// real one.

#include "engine/base/time.h"

namespace base {

class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual TimeTicks NowTicks() const = 0;
};

// TimeTicks::Now(). The instance lives for the whole process.
class DefaultTickClock : public TickClock {
 public:
  static const DefaultTickClock* GetInstance();
  TimeTicks NowTicks() const override;
};

}  // namespace base
