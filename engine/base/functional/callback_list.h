#pragma once

// Lists of callbacks to notify, each entry kept alive by the subscription that Add returned.
//
//   base::RepeatingCallbackList<void(int)> on_change_;
//   base::CallbackListSubscription subscription_ = on_change_.Add(base::BindRepeating(&Foo::Changed, ...));
//   on_change_.Notify(42);
//
// Destroying the subscription removes the entry, also in the middle of a notification: a removed entry is not
// called again, and the other entries still are. Entries added during a notification wait for the next one.
// A once list removes each entry after it has run. The list may die before its subscriptions; they then do
// nothing. A list lives on one sequence.

#include <cstddef>
#include <list>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"

namespace base {

// Removes its entry when destroyed (or when reset). Move-only.
class [[nodiscard]] CallbackListSubscription {
 public:
  CallbackListSubscription() = default;
  explicit CallbackListSubscription(OnceClosure remove) : remove_(std::move(remove)) {}
  CallbackListSubscription(CallbackListSubscription&& other) = default;
  CallbackListSubscription& operator=(CallbackListSubscription&& other) {
    if (this != &other) {
      Run();
      remove_ = std::move(other.remove_);
    }
    return *this;
  }
  ~CallbackListSubscription() { Run(); }

  explicit operator bool() const { return !remove_.is_null(); }

 private:
  void Run() {
    if (remove_) std::move(remove_).Run();
  }

  OnceClosure remove_;
};

namespace internal {

template <typename CallbackType>
class CallbackListBase {
 public:
  CallbackListBase() = default;
  CallbackListBase(const CallbackListBase&) = delete;
  CallbackListBase& operator=(const CallbackListBase&) = delete;
  ~CallbackListBase() { DCHECK(notify_depth_ == 0) << "callback list destroyed during its notification"; }

  CallbackListSubscription Add(CallbackType callback) {
    DCHECK(callback);
    auto it = entries_.insert(entries_.end(), Entry{std::move(callback)});
    return CallbackListSubscription(BindOnce(&CallbackListBase::RemoveEntry, weak_factory_.GetWeakPtr(), it));
  }

  // True when no entry would be called by the next notification.
  bool empty() const {
    for (const Entry& entry : entries_) {
      if (!entry.removed && !entry.ran) return false;
    }
    return true;
  }

 protected:
  struct Entry {
    CallbackType callback;
    bool removed = false;  // its subscription went away during a notification
    bool ran = false;      // once lists: the callback has been consumed
    bool parked = false;   // moved to ran_entries_ after its notification
  };
  using Iterator = typename std::list<Entry>::iterator;

  // Calls `run` on each entry present when the notification started, skipping removed ones. The list only
  // shrinks once the outermost notification is over, so iterators stay valid throughout.
  template <typename RunEntry>
  void ForEachEntry(RunEntry run) {
    if (entries_.empty()) return;
    Iterator last = std::prev(entries_.end());
    ++notify_depth_;
    for (Iterator it = entries_.begin();; ++it) {
      if (!it->removed && !it->ran) run(*it);
      if (it == last) break;
    }
    if (--notify_depth_ == 0) Compact();
  }

 private:
  void RemoveEntry(Iterator it) {
    if (it->parked) {
      ran_entries_.erase(it);
    } else if (notify_depth_ > 0) {
      it->removed = true;
      it->callback.Reset();
    } else {
      entries_.erase(it);
    }
  }

  void Compact() {
    for (Iterator it = entries_.begin(); it != entries_.end();) {
      Iterator next = std::next(it);
      if (it->removed) {
        entries_.erase(it);
      } else if (it->ran) {
        // Moved aside rather than erased: its subscription still points at it.
        it->parked = true;
        ran_entries_.splice(ran_entries_.end(), entries_, it);
      }
      it = next;
    }
  }

  std::list<Entry> entries_;
  std::list<Entry> ran_entries_;
  int notify_depth_ = 0;
  WeakPtrFactory<CallbackListBase> weak_factory_{this};
};

}  // namespace internal

template <typename Signature>
class RepeatingCallbackList;

template <typename... Args>
class RepeatingCallbackList<void(Args...)> : public internal::CallbackListBase<RepeatingCallback<void(Args...)>> {
 public:
  using CallbackType = RepeatingCallback<void(Args...)>;

  // Each entry gets the arguments as lvalues: they are shared by every entry.
  template <typename... RunArgs>
  void Notify(RunArgs&&... args) {
    this->ForEachEntry([&](auto& entry) { entry.callback.Run(args...); });
  }
};

template <typename Signature>
class OnceCallbackList;

template <typename... Args>
class OnceCallbackList<void(Args...)> : public internal::CallbackListBase<OnceCallback<void(Args...)>> {
 public:
  using CallbackType = OnceCallback<void(Args...)>;

  template <typename... RunArgs>
  void Notify(RunArgs&&... args) {
    this->ForEachEntry([&](auto& entry) {
      entry.ran = true;
      std::move(entry.callback).Run(args...);
    });
  }
};

using RepeatingClosureList = RepeatingCallbackList<void()>;
using OnceClosureList = OnceCallbackList<void()>;

}  // namespace base
