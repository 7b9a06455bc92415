#pragma once

// A list of observers that is safe to change while it is being walked.
//
//   base::ObserverList<Watcher> watchers_;
//   watchers_.AddObserver(&watcher);
//   for (Watcher& watcher : watchers_) watcher.OnChanged();
//
// Rules of a walk (a range-for over the list):
// - Observers are visited in the order they were added.
// - An observer removed during the walk, by itself or by another, is not called again in that walk.
// - An observer added during the walk is not visited by that walk (nor by walks already in progress); the next
//   walk sees it. So an observer that adds another on every call cannot make a walk endless.
// - An observer destroyed while still registered is skipped: entries hold their observers weakly.
// - The list may be destroyed during a walk: the walk then ends after the current call.
// - Removed entries are dropped once the outermost walk ends.
// Adding an observer that is present already logs an error and does nothing else: it stays at its place and is
// called once per walk.
//
// `check_empty`: the list CHECKs at destruction that no (live) observer is still registered.
// `allow_reentrancy`: when false, starting a walk while another one is running is a CHECK.
//
// Single-sequence: the list and its observers are used on one sequence.

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"

namespace base {

template <class ObserverType, bool check_empty = false, bool allow_reentrancy = true>
class ObserverList {
  static_assert(std::is_base_of_v<CheckedObserver, ObserverType>, "observers derive from base::CheckedObserver");

  class Entry {
   public:
    explicit Entry(ObserverType* observer)
        : observer_(observer), weak_(static_cast<CheckedObserver*>(observer)->GetWeakPtrForObserverList()) {}

    // Null once the observer was removed or destroyed.
    ObserverType* get() const { return weak_ ? observer_ : nullptr; }
    void MarkRemoved() {
      observer_ = nullptr;
      weak_.reset();
    }

   private:
    ObserverType* observer_;
    WeakPtr<CheckedObserver> weak_;
  };

 public:
  class EndSentinel {};

  class Iter {
   public:
    using value_type = ObserverType;
    using difference_type = std::ptrdiff_t;

    explicit Iter(ObserverList* list) : list_(list->weak_factory_.GetWeakPtr()), end_(list->entries_.size()) {
      CHECK(allow_reentrancy || list->walk_depth_ == 0) << "this observer list does not allow nested walks";
      ++list->walk_depth_;
      SkipRemoved();
    }
    Iter(Iter&& other) noexcept : list_(std::exchange(other.list_, nullptr)), index_(other.index_), end_(other.end_) {}
    Iter& operator=(Iter&&) = delete;
    Iter(const Iter&) = delete;
    ~Iter() { EndWalk(); }

    ObserverType& operator*() const {
      ObserverList* list = list_.get();
      CHECK(list && index_ < end_) << "observer list iterator used past its end";
      return *list->entries_[index_].get();
    }
    ObserverType* operator->() const { return &**this; }

    Iter& operator++() {
      ++index_;
      SkipRemoved();
      return *this;
    }

    // The walk is over when it passed its last entry or the list is gone.
    friend bool operator==(const Iter& it, EndSentinel) { return !it.list_ || it.index_ >= it.end_; }

   private:
    void SkipRemoved() {
      ObserverList* list = list_.get();
      if (!list) return;
      while (index_ < end_ && !list->entries_[index_].get()) ++index_;
    }

    void EndWalk() {
      if (ObserverList* list = list_.get()) {
        if (--list->walk_depth_ == 0) list->Compact();
      }
      list_.reset();
    }

    WeakPtr<ObserverList> list_;
    size_t index_ = 0;
    // Entries added after the walk started lie beyond this index.
    size_t end_;
  };

  ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;
  ~ObserverList() {
    if constexpr (check_empty) CHECK(empty()) << "an observer is still registered when its observer list dies";
  }

  void AddObserver(ObserverType* observer) {
    CHECK(observer);
    if (HasObserver(observer)) {
      // A caller's mistake, not the list's: said once in the log, and the list stays as it is.
      LOG(ERROR) << "Observers can only be added once!";
      return;
    }
    entries_.emplace_back(observer);
  }

  // Removing an observer that is not registered does nothing.
  void RemoveObserver(const ObserverType* observer) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [observer](const Entry& entry) { return entry.get() == observer; });
    if (it == entries_.end()) return;
    if (walk_depth_ > 0) {
      it->MarkRemoved();  // walks in progress index into the entries; they are dropped when the walks end
    } else {
      entries_.erase(it);
    }
  }

  bool HasObserver(const ObserverType* observer) const {
    return observer && std::any_of(entries_.begin(), entries_.end(),
                                   [observer](const Entry& entry) { return entry.get() == observer; });
  }

  void Clear() {
    if (walk_depth_ > 0) {
      for (Entry& entry : entries_) entry.MarkRemoved();
    } else {
      entries_.clear();
    }
  }

  // True when no live observer is registered.
  bool empty() const {
    return std::none_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.get(); });
  }

  Iter begin() { return Iter(this); }
  EndSentinel end() { return EndSentinel(); }

  // Entries kept, removed ones still waiting for their walks to end included.
  size_t GetEntryCountForTesting() const { return entries_.size(); }

 private:
  void Compact() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.get(); });
  }

  std::vector<Entry> entries_;
  int walk_depth_ = 0;
  // Last: walks in progress see the list as gone before anything else of it is destroyed.
  WeakPtrFactory<ObserverList> weak_factory_{this};
};

}  // namespace base
