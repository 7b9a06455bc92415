/*
 * Keeps one shared slot per profile in the profile's user data, so that proxies and listeners
 * which ask separately meet at the same object.
 */
#include "src/browser/net/web_request_hooks.h"

#include <memory>

namespace browser {

namespace {

struct SlotLink : base::SupportsUserData::Data {
  // Its address, not its value, identifies the entry.
  static constexpr int kKey = 0;
  explicit SlotLink(scoped_refptr<WebRequestHooksSlot> slot) : slot(std::move(slot)) {}
  scoped_refptr<WebRequestHooksSlot> slot;
};

}  // namespace

// static
scoped_refptr<WebRequestHooksSlot> WebRequestHooksSlot::ForProfile(base::SupportsUserData* profile) {
  if (auto* link = static_cast<SlotLink*>(profile->GetUserData(&SlotLink::kKey))) return link->slot;
  auto slot = base::MakeRefCounted<WebRequestHooksSlot>();
  profile->SetUserData(&SlotLink::kKey, std::make_unique<SlotLink>(slot));
  return slot;
}

}  // namespace browser
