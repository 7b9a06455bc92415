#pragma once

// A page's history and the loads that add to it: entries in order, the one committed last, the one pending
// while a load runs, and moves through them.
//
//   content::NavigationController::LoadURLParams params(net::Url("file:///app/index.html"));
//   params.transition_type = content::kPageTransitionTyped | content::kPageTransitionFromAddressBar;
//   base::WeakPtr<content::NavigationHandle> handle = page->GetController().LoadURLWithParams(params);
//
// A load asked for while the controller is starting another (from an observer of that start) is refused:
// the controller says so through in_navigation(), and the caller reports net::ERR_FAILED.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/common/page_transition.h"
#include "engine/content/common/referrer.h"
#include "engine/net/origin.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/url.h"

namespace content {

class NavigationEntry;
class NavigationHandle;

enum class ReloadType { kNone = 0, kNormal = 1, kBypassingCache = 2 };

class NavigationController {
 public:
  enum LoadURLType { LOAD_TYPE_DEFAULT = 0, LOAD_TYPE_HTTP_POST = 1, LOAD_TYPE_DATA = 2 };
  enum UserAgentOverrideOption { UA_OVERRIDE_INHERIT = 0, UA_OVERRIDE_FALSE = 1, UA_OVERRIDE_TRUE = 2 };

  struct LoadURLParams {
    explicit LoadURLParams(net::Url url);
    LoadURLParams(const LoadURLParams&);
    LoadURLParams& operator=(const LoadURLParams&);
    ~LoadURLParams();

    net::Url url;
    Referrer referrer;
    PageTransition transition_type = kPageTransitionLink;
    UserAgentOverrideOption override_user_agent = UA_OVERRIDE_INHERIT;
    // "Name: value" lines, each ended by "\r\n".
    std::string extra_headers;
    LoadURLType load_type = LOAD_TYPE_DEFAULT;
    // With LOAD_TYPE_HTTP_POST.
    scoped_refptr<net::ResourceRequestBody> post_data;
    // With LOAD_TYPE_DATA: the URL the data: document's relative links resolve against.
    net::Url base_url_for_data_url;
    // The frame to load into; -1 for the main frame.
    int frame_tree_node_id = -1;
    bool is_renderer_initiated = false;
    std::optional<net::Origin> initiator_origin;
    std::optional<GlobalRenderFrameHostId> initiator_frame_id;
    bool can_load_local_resources = false;
  };

  virtual ~NavigationController() = default;

  // Starts a load; the handle lives until the navigation finishes. Null when nothing started (an invalid
  // URL, or a load asked for during in_navigation()).
  virtual base::WeakPtr<NavigationHandle> LoadURLWithParams(const LoadURLParams& params) = 0;
  virtual void Reload(ReloadType reload_type, bool check_for_repost) = 0;

  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual bool CanGoToOffset(int offset) const = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoToOffset(int offset) = 0;
  virtual void GoToIndex(int index) = 0;

  virtual int GetEntryCount() const = 0;
  // The committed entry's index, -1 when nothing has committed.
  virtual int GetCurrentEntryIndex() const = 0;
  virtual int GetLastCommittedEntryIndex() const = 0;
  virtual NavigationEntry* GetEntryAtIndex(int index) const = 0;
  virtual NavigationEntry* GetLastCommittedEntry() const = 0;
  // The entry of the load in progress, when it makes a new one.
  virtual NavigationEntry* GetPendingEntry() const = 0;
  // The pending entry, else the committed one.
  virtual NavigationEntry* GetVisibleEntry() const = 0;

  virtual bool CanPruneAllButLastCommitted() const = 0;
  virtual void PruneAllButLastCommitted() = 0;
  virtual void DiscardNonCommittedEntries() = 0;

  // True while the controller itself is starting a navigation.
  virtual bool in_navigation() const = 0;
};

}  // namespace content
