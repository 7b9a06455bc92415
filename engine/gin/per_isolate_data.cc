/*
 * Keeps per-isolate state in a V8 data slot and tears it down in two phases. Templates are cached
 * as global handles and handed out as locals, so a successful lookup needs an open handle scope.
 * Observers form a list threaded through their own pointers. The first phase walks it with a
 * cursor that removals correct; the second unlinks the head until nothing is left.
 */
#include "engine/gin/per_isolate_data.h"

#include "engine/base/logging.h"

namespace gin {

PerIsolateData::DisposeObserver::~DisposeObserver() {
  // Neighbours would otherwise keep pointers to a destroyed observer. Once removed,
  // registered_with_ is null and the list is left alone.
  if (registered_with_) registered_with_->RemoveDisposeObserver(this);
}

PerIsolateData::PerIsolateData(v8::Isolate* isolate) : isolate_(isolate) {
  CHECK(isolate_);
  CHECK(!isolate_->GetData(kIsolateDataSlot)) << "the isolate's data slot is already taken";
  isolate_->SetData(kIsolateDataSlot, this);
}

PerIsolateData::~PerIsolateData() {
  CHECK(will_be_disposed_notified_) << "NotifyIsolateWillBeDisposed must run while the isolate still works";
  // The head is read afresh each round because a notice may remove other observers. Unlinking
  // comes first since the observer may delete itself in OnIsolateDisposed.
  while (DisposeObserver* observer = newest_observer_) {
    RemoveDisposeObserver(observer);
    observer->OnIsolateDisposed();
  }
}

PerIsolateData* PerIsolateData::From(v8::Isolate* isolate) {
  return static_cast<PerIsolateData*>(isolate->GetData(kIsolateDataSlot));
}

v8::Local<v8::ObjectTemplate> PerIsolateData::GetObjectTemplate(const WrapperInfo* key) {
  auto found = object_templates_.find(key);
  return found == object_templates_.end() ? v8::Local<v8::ObjectTemplate>() : found->second.Get(isolate_);
}

void PerIsolateData::SetObjectTemplate(const WrapperInfo* key, v8::Local<v8::ObjectTemplate> object_template) {
  object_templates_[key].Reset(isolate_, object_template);
}

v8::Local<v8::FunctionTemplate> PerIsolateData::GetFunctionTemplate(const WrapperInfo* key) {
  auto found = function_templates_.find(key);
  return found == function_templates_.end() ? v8::Local<v8::FunctionTemplate>() : found->second.Get(isolate_);
}

void PerIsolateData::SetFunctionTemplate(const WrapperInfo* key, v8::Local<v8::FunctionTemplate> function_template) {
  function_templates_[key].Reset(isolate_, function_template);
}

void PerIsolateData::AddDisposeObserver(DisposeObserver* observer) {
  CHECK(!observer->registered_with_);
  observer->registered_with_ = this;
  observer->previous_ = nullptr;
  // Inserting at the head puts an observer added during the first phase behind the cursor, so it
  // misses that round and hears only OnIsolateDisposed.
  observer->next_ = newest_observer_;
  if (newest_observer_) newest_observer_->previous_ = observer;
  newest_observer_ = observer;
}

void PerIsolateData::RemoveDisposeObserver(DisposeObserver* observer) {
  CHECK_EQ(observer->registered_with_, this);
  // With C, B, A listed and C being told, the cursor is B; if C deletes B, it moves on to A.
  if (next_to_notify_ == observer) next_to_notify_ = observer->next_;
  if (observer->previous_) {
    observer->previous_->next_ = observer->next_;
  } else {
    newest_observer_ = observer->next_;
  }
  if (observer->next_) observer->next_->previous_ = observer->previous_;
  observer->previous_ = observer->next_ = nullptr;
  observer->registered_with_ = nullptr;
}

void PerIsolateData::NotifyIsolateWillBeDisposed() {
  if (will_be_disposed_notified_) return;
  // Set before the notices, so observers already see disposing() as true and a nested call returns
  // at once.
  will_be_disposed_notified_ = true;
  v8::HandleScope handle_scope(isolate_);
  // The cursor, not a local, holds the next observer: a notice may unregister (and delete) any observer.
  next_to_notify_ = newest_observer_;
  while (DisposeObserver* observer = next_to_notify_) {
    next_to_notify_ = observer->next_;
    observer->OnIsolateWillBeDisposed();
  }
  // The global handles must go while the isolate still works. The slot is cleared last, so From
  // still finds this object during the notices.
  object_templates_.clear();
  function_templates_.clear();
  isolate_->SetData(kIsolateDataSlot, nullptr);
}

}  // namespace gin
