/*
 * Keeps one mutable colour table, seeded from the defaults, and one list of observers to tell when
 * it changes. Lookups read the table, a registration puts its observer in the list for exactly its
 * own lifetime, and the test control writes an entry before it notifies. Both are shared by the
 * whole process without a lock, so use has to stay on the main thread.
 */
#include "engine/ui/gfx/system_colors.h"

#include <array>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace gfx {

namespace {

// The default light colours, by index 0 (scroll bar) to 30 (menu bar); 25 is not a colour of the system's.
constexpr std::array<uint32_t, 31> kDefaultColors = {
    0xFFC8C8C8, 0xFF000000, 0xFF99B4D1, 0xFFBFCDDB, 0xFFF0F0F0, 0xFFFFFFFF, 0xFF646464, 0xFF000000,
    0xFF000000, 0xFF000000, 0xFFB4B4B4, 0xFFF4F7FC, 0xFFABABAB, 0xFF0078D7, 0xFFFFFFFF, 0xFFF0F0F0,
    0xFFA0A0A0, 0xFF6D6D6D, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF696969, 0xFFE3E3E3, 0xFF000000,
    0xFFFFFFE1, 0xFF000000, 0xFF0066CC, 0xFFB9D1EA, 0xFFD7E4F2, 0xFF3399FF, 0xFFF0F0F0};

std::array<uint32_t, 31>& Colors() {
  static std::array<uint32_t, 31> colors = kDefaultColors;
  return colors;
}

// Never destroyed, so a registration that ends during static teardown still finds the list.
base::ObserverList<SystemColorObserver>& Observers() {
  static base::NoDestructor<base::ObserverList<SystemColorObserver>> observers;
  return *observers;
}

bool IsSystemIndex(int index) { return index >= 0 && index < static_cast<int>(kDefaultColors.size()) && index != 25; }

}  // namespace

uint32_t GetSystemColor(int index) {
  DCHECK_ON_MAIN_THREAD();
  return IsSystemIndex(index) ? Colors()[static_cast<size_t>(index)] : 0xFF000000;
}

SystemColorObserverRegistration::SystemColorObserverRegistration(SystemColorObserver* observer) : observer_(observer) {
  DCHECK_ON_MAIN_THREAD();
  Observers().AddObserver(observer_);
}

SystemColorObserverRegistration::~SystemColorObserverRegistration() {
  DCHECK_ON_MAIN_THREAD();
  Observers().RemoveObserver(observer_);
}

// static
void SystemColorsTestControls::ChangeSystemColor(int index, uint32_t color) {
  if (IsSystemIndex(index)) Colors()[static_cast<size_t>(index)] = color;
  // Observers are told even when the index was refused or the colour is the one already set.
  for (SystemColorObserver& observer : Observers()) observer.OnSystemColorsChanged();
}

}  // namespace gfx
