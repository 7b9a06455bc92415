#pragma once

// The runtime's storage policy of a profile, which the engine asks about the profile's origins: the engine's
// answers stand (no origin is protected, unlimited or kept for the session only). Each profile makes one when
// it is made.

#include "engine/content/browser/special_storage_policy.h"

namespace browser {

class RuntimeStoragePolicy final : public content::SpecialStoragePolicy {
 public:
  RuntimeStoragePolicy() = default;

 private:
  ~RuntimeStoragePolicy() override = default;
};

}  // namespace browser
