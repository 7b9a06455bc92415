#pragma once

// What the display service tells its observers when the set of displays or one display changes. Observers are
// called on the main thread, from inside the change; an observer that wants to run script work posts it.

#include <cstdint>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/ui/display/display.h"

namespace display {

class DisplayObserver : public base::CheckedObserver {
 public:
  // The bits of a metrics change; a change may set several.
  enum DisplayMetric : uint32_t {
    DISPLAY_METRIC_NONE = 0,
    DISPLAY_METRIC_BOUNDS = 1 << 0,
    DISPLAY_METRIC_WORK_AREA = 1 << 1,
    DISPLAY_METRIC_DEVICE_SCALE_FACTOR = 1 << 2,
    DISPLAY_METRIC_ROTATION = 1 << 3,
    DISPLAY_METRIC_PRIMARY = 1 << 4,
  };

  virtual void OnDisplayAdded(const Display& new_display) {}
  // The removed displays, in the order the service listed them.
  virtual void OnDisplaysRemoved(const std::vector<Display>& removed_displays) {}
  virtual void OnDisplayMetricsChanged(const Display& display, uint32_t changed_metrics) {}

 protected:
  ~DisplayObserver() override = default;
};

}  // namespace display
