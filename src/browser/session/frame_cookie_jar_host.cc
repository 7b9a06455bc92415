/*
 * Serves a frame's cookie reads and writes by resolving its id to a URL and a cookie manager, then
 * handing the work to that manager with the options for page script. Only the id is kept between
 * calls, so a navigation between two calls changes which cookies they reach. A read is answered
 * even when there is no manager, while a write reports nothing back.
 */
#include "src/browser/session/frame_cookie_jar_host.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/storage_partition.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/cookies/canonical_cookie.h"
#include "engine/net/cookies/cookie_manager.h"

namespace browser {
namespace {

// What a page's script may see and do: no HttpOnly cookies; its own document is same-site.
constexpr net::CookieOptions kScriptOptions{.include_httponly = false, .same_site = true};

// The frame's committed URL and its profile's cookie manager, when the frame is there and its document may
// have cookies.
net::CookieManager* ManagerFor(content::GlobalRenderFrameHostId id, net::Url* url) {
  // Only the returned pointer tells success: url may already be filled in when a later check
  // returns null.
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(id);
  if (!frame || !frame->GetProcess()) return nullptr;
  *url = frame->GetLastCommittedURL();
  if (!net::IsCookieableScheme(*url)) return nullptr;
  content::BrowserContext* context = frame->GetProcess()->GetBrowserContext();
  content::StoragePartition* partition = context ? context->GetDefaultStoragePartition() : nullptr;
  return partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
}

}  // namespace

// static
void FrameCookieJarHost::Create(content::GlobalRenderFrameHostId frame,
                                ipc::PendingReceiver<page_ipc::CookieJarHost> receiver) {
  // The pipe owns the host and deletes it on closing, so no one else may keep a pointer to it.
  ipc::MakeSelfOwnedReceiver(std::unique_ptr<page_ipc::CookieJarHost>(std::make_unique<FrameCookieJarHost>(frame)),
                             std::move(receiver));
}

void FrameCookieJarHost::ReadCookies(ReadReply reply) {
  net::Url url;
  net::CookieManager* manager = ManagerFor(frame_, &url);
  if (!manager) return std::move(reply).Run(std::string());
  // The reply moves into the callback, which holds nothing of this host, so it may run after the
  // pipe and the host have gone.
  manager->GetCookieList(url, kScriptOptions,
                         base::BindOnce(
                             [](ReadReply reply, std::vector<net::CanonicalCookie> cookies) {
                               std::move(reply).Run(net::CookieLineOf(cookies));
                             },
                             std::move(reply)));
}

void FrameCookieJarHost::StoreCookie(std::string line) {
  net::Url url;
  net::CookieManager* manager = ManagerFor(frame_, &url);
  if (!manager) return;
  net::CookieInclusionStatus status;
  // Parses the line as a cookie set for this URL at the current time. A line that gives no cookie
  // is dropped without a word to the page.
  std::unique_ptr<net::CanonicalCookie> cookie = net::CanonicalCookie::Create(url, line, base::Time::Now(), &status);
  if (!cookie) return;
  manager->SetCanonicalCookie(*cookie, url, kScriptOptions, base::DoNothing());
}

}  // namespace browser
