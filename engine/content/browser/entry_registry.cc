/*
 * Keeps a browsing context's entries and the record of which processes serve them, both attached
 * to the context as user data. An entry's id doubles as the host of its URLs, so a frame is
 * resolved from its page to the context, then to the registry, then by the host of its committed
 * URL. Looking up a registry does not make one, while asking for the process map does.
 */
#include "engine/content/browser/entry_registry.h"

#include <memory>

#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/url_constants.h"

namespace content {
namespace {

// User data is looked up by the addresses of these two; their equal values play no part, so they
// must stay separate objects.
constexpr char kRegistryKey = 0;
constexpr char kProcessMapKey = 0;

}  // namespace

EntryRegistry* EntryRegistry::Get(BrowserContext* context) {
  return context ? static_cast<EntryRegistry*>(context->GetUserData(&kRegistryKey)) : nullptr;
}

EntryRegistry& EntryRegistry::CreateFor(BrowserContext* context) {
  if (EntryRegistry* registry = Get(context)) return *registry;
  auto registry = std::make_unique<EntryRegistry>();
  EntryRegistry& made = *registry;
  context->SetUserData(&kRegistryKey, std::move(registry));
  return made;
}

void EntryRegistry::Add(Entry entry) {
  // The id is copied first because entry is moved from in the next statement. An entry already
  // stored under that id is replaced.
  const std::string id = entry.id;
  entries_[id] = std::move(entry);
}

const Entry* EntryRegistry::GetById(const std::string& id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

const Entry* EntryRegistry::GetByUrl(const net::Url& url) const {
  // The scheme compares exactly, every byte and case.
  if (!url.is_valid() || url.scheme() != kExtensionScheme) return nullptr;
  return GetById(url.host());
}

std::vector<const Entry*> EntryRegistry::entries() const {
  std::vector<const Entry*> all;
  for (const auto& [id, entry] : entries_) all.push_back(&entry);
  return all;
}

void EntryRegistry::SetFileAccessAllowed(const std::string& id, bool allowed) {
  if (allowed) {
    file_access_.insert(id);
  } else {
    file_access_.erase(id);
  }
}

bool EntryRegistry::IsFileAccessAllowed(const std::string& id) const { return file_access_.count(id) != 0; }

EntryProcessMap& EntryProcessMap::Get(BrowserContext* context) {
  auto* map = static_cast<EntryProcessMap*>(context->GetUserData(&kProcessMapKey));
  if (map) return *map;
  auto made = std::make_unique<EntryProcessMap>();
  map = made.get();
  context->SetUserData(&kProcessMapKey, std::move(made));
  return *map;
}

// The set holds pairs, so one entry may have several processes, and a repeated pair changes
// nothing.
void EntryProcessMap::Insert(const std::string& entry_id, int process_id) { records_.emplace(entry_id, process_id); }

bool EntryProcessMap::Contains(int process_id) const {
  for (const auto& [id, process] : records_) {
    if (process == process_id) return true;
  }
  return false;
}

const Entry* EntryOfFrame(RenderFrameHost* frame) {
  WebContents* page = WebContents::FromRenderFrameHost(frame);
  EntryRegistry* registry = page ? EntryRegistry::Get(page->GetBrowserContext()) : nullptr;
  return registry ? registry->GetByUrl(frame->GetLastCommittedURL()) : nullptr;
}

}  // namespace content
