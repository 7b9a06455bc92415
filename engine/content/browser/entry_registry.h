#pragma once

// The engine's entries: components it hosts under its own scheme (content::kExtensionScheme), each with
// pages and resources of its own. A browsing context may have a registry of them (none until one is made
// for it); the host of an entry-scheme URL is an entry's id. Beside the registry, every context keeps the
// map of which renderer processes serve which entries.
//
//   content::EntryRegistry& registry = content::EntryRegistry::CreateFor(context);
//   registry.Add({.id = "viewer", .kind = 5, .location = 1});
//   content::EntryRegistry::Get(context)->GetByUrl(net::Url("engine-extension://viewer/index.html"));
//   content::EntryProcessMap::Get(context).Insert("viewer", process_id);
//
// UI thread only.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/memory/supports_user_data.h"
#include "engine/net/url.h"

namespace content {

class BrowserContext;
class RenderFrameHost;

// The kinds and locations the runtime's policy asks about.
inline constexpr int kEntryKindComponentPage = 5;
inline constexpr int kEntryKindComponentApp = 10;
inline constexpr int kEntryLocationBuiltIn = 1;

// The main process's switch that lets every built-in entry read "file" URLs.
inline constexpr char kAllowEntryFileAccessSwitch[] = "allow-entry-file-access";

struct Entry {
  std::string id;
  // Set for entries the engine itself installs.
  bool flag = false;
  int kind = 0;
  int location = 0;
  // The MIME types the entry handles outside the page.
  std::vector<std::string> handled_mime_types;
  // Served to the entry's URLs: path ("/index.html") -> (MIME type, bytes).
  std::map<std::string, std::pair<std::string, std::string>> resources;
};

class EntryRegistry : public base::SupportsUserData::Data {
 public:
  // The context's registry, or null when it has none.
  static EntryRegistry* Get(BrowserContext* context);
  static EntryRegistry& CreateFor(BrowserContext* context);

  void Add(Entry entry);
  const Entry* GetById(const std::string& id) const;
  // The entry whose id is the host of `url` when the URL has the entry scheme; null otherwise.
  const Entry* GetByUrl(const net::Url& url) const;
  std::vector<const Entry*> entries() const;

  // The context's own check: whether the user let the entry read "file" URLs.
  void SetFileAccessAllowed(const std::string& id, bool allowed);
  bool IsFileAccessAllowed(const std::string& id) const;

 private:
  std::map<std::string, Entry> entries_;
  std::set<std::string> file_access_;
};

class EntryProcessMap : public base::SupportsUserData::Data {
 public:
  // Made on first use.
  static EntryProcessMap& Get(BrowserContext* context);

  void Insert(const std::string& entry_id, int process_id);
  // Whether the process serves any entry.
  bool Contains(int process_id) const;
  std::set<std::pair<std::string, int>> records() const { return records_; }

 private:
  std::set<std::pair<std::string, int>> records_;
};

// The entry a frame belongs to: the one its committed URL names; null for any other frame.
const Entry* EntryOfFrame(RenderFrameHost* frame);

}  // namespace content
