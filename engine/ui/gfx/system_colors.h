#pragma once

// The system's colours of its interface elements (Windows' system colour indexes, COLOR_*), as 0xAARRGGBB, and
// the notification that they changed. With no desktop here they are the system's default light colours until
// the test-build controls (SystemColorsTestControls) change them.
//
//   auto registration = std::make_unique<gfx::SystemColorObserverRegistration>(this);
//   // OnSystemColorsChanged() is called while `registration` lives
//
// Main thread only.

#include <cstdint>

#include "engine/base/checked_observer.h"
#include "engine/base/observer_list.h"

namespace gfx {

// Opaque black for an index the system does not have.
uint32_t GetSystemColor(int index);

class SystemColorObserver : public base::CheckedObserver {
 public:
  virtual void OnSystemColorsChanged() = 0;

 protected:
  ~SystemColorObserver() override = default;
};

class SystemColorObserverRegistration {
 public:
  explicit SystemColorObserverRegistration(SystemColorObserver* observer);
  SystemColorObserverRegistration(const SystemColorObserverRegistration&) = delete;
  SystemColorObserverRegistration& operator=(const SystemColorObserverRegistration&) = delete;
  ~SystemColorObserverRegistration();

 private:
  SystemColorObserver* const observer_;
};

class SystemColorsTestControls {
 public:
  SystemColorsTestControls() = delete;

  // Changes one colour (the defaults stay for the others) and tells every registration's observer.
  static void ChangeSystemColor(int index, uint32_t color);
};

}  // namespace gfx
