#pragma once

// Per-origin storage rules a browser context applies: data kept when the rest is cleared, storage without a
// quota, data dropped when the context closes. Subclasses override the queries they care about; by default no
// origin is special.
//
// Ref-counted because every storage user holds on to the same policy; used on the main thread.

#include "engine/base/memory/ref_counted.h"
#include "engine/net/url.h"

namespace content {

class SpecialStoragePolicy : public base::RefCounted<SpecialStoragePolicy> {
 public:
  SpecialStoragePolicy(const SpecialStoragePolicy&) = delete;
  SpecialStoragePolicy& operator=(const SpecialStoragePolicy&) = delete;

  virtual bool IsStorageProtected(const net::Url& origin) const { return false; }
  virtual bool IsStorageUnlimited(const net::Url& origin) const { return false; }
  virtual bool IsStorageSessionOnly(const net::Url& origin) const { return false; }

 protected:
  SpecialStoragePolicy() = default;
  virtual ~SpecialStoragePolicy() = default;

 private:
  friend class base::RefCounted<SpecialStoragePolicy>;
};

}  // namespace content
