#pragma once

// The base of every observer kept in a base::ObserverList. It lets the list hold its observers weakly: an
// observer destroyed while it is still registered is skipped by later walks instead of being called through a
// dangling pointer.
//
//   class Watcher : public base::CheckedObserver {
//    public:
//     virtual void OnChanged() = 0;
//   };

#include "engine/base/memory/weak_ptr.h"

namespace base {

template <class ObserverType, bool check_empty, bool allow_reentrancy>
class ObserverList;

class CheckedObserver {
 public:
  CheckedObserver() = default;
  // A copy is a new observer: it is in no list.
  CheckedObserver(const CheckedObserver&) : CheckedObserver() {}
  CheckedObserver& operator=(const CheckedObserver&) { return *this; }

 protected:
  virtual ~CheckedObserver() = default;

 private:
  template <class ObserverType, bool check_empty, bool allow_reentrancy>
  friend class ObserverList;

  WeakPtr<CheckedObserver> GetWeakPtrForObserverList() { return weak_factory_.GetWeakPtr(); }

  WeakPtrFactory<CheckedObserver> weak_factory_{this};
};

}  // namespace base
