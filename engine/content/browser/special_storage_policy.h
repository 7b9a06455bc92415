#pragma once

// What the engine asks a profile about the storage of its origins: whether an origin's data is protected from
// clearing, may grow without a quota, or goes when the session ends. The runtime's profile answers through a
// subclass; this base answers no to every question.
//
// Shared by counted references, since the engine keeps one wherever it uses the answers; main thread only.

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
