/*
 * Keeps a process-wide table from accelerator to the one observer that holds it, plus a set of
 * accelerators marked as taken by others. Registration consults both; the test controls feed
 * presses and marks into the same instance. Observers are held as plain pointers, so each must
 * unregister before it is destroyed.
 */
#include "engine/content/browser/global_shortcut_listener.h"

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace content {

// static
GlobalShortcutListener* GlobalShortcutListener::GetInstance() {
  DCHECK_ON_MAIN_THREAD();
  static base::NoDestructor<GlobalShortcutListener> listener;
  return listener.get();
}

GlobalShortcutListener::GlobalShortcutListener() = default;

GlobalShortcutListener::~GlobalShortcutListener() = default;

bool GlobalShortcutListener::RegisterAccelerator(const ui::Accelerator& accelerator, Observer* observer) {
  DCHECK_ON_MAIN_THREAD();
  if (taken_elsewhere_.contains(accelerator)) return false;
  // emplace leaves an existing entry alone and reports false, so the first holder keeps the
  // accelerator.
  return observers_.emplace(accelerator, observer).second;
}

void GlobalShortcutListener::UnregisterAccelerator(const ui::Accelerator& accelerator, Observer* observer) {
  DCHECK_ON_MAIN_THREAD();
  auto entry = observers_.find(accelerator);
  if (entry != observers_.end() && entry->second == observer) observers_.erase(entry);
}

void GlobalShortcutListener::UnregisterAccelerators(Observer* observer) {
  DCHECK_ON_MAIN_THREAD();
  std::erase_if(observers_, [observer](const auto& entry) { return entry.second == observer; });
}

// static
bool GlobalShortcutListenerTestControls::Press(const ui::Accelerator& accelerator) {
  GlobalShortcutListener* listener = GlobalShortcutListener::GetInstance();
  auto entry = listener->observers_.find(accelerator);
  if (entry == listener->observers_.end()) return false;
  // Nothing reads `entry` after this call, so the observer may unregister itself from inside it.
  entry->second->OnKeyPressed(accelerator);
  return true;
}

// static
void GlobalShortcutListenerTestControls::SetTakenElsewhere(const ui::Accelerator& accelerator, bool taken) {
  GlobalShortcutListener* listener = GlobalShortcutListener::GetInstance();
  if (taken) {
    listener->taken_elsewhere_.insert(accelerator);
  } else {
    listener->taken_elsewhere_.erase(accelerator);
  }
}

}  // namespace content
