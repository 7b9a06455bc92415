#pragma once

// The main process's end of one frame's document.cookie pipe (page_ipc::CookieJarHost): reads and sets the
// cookies of the URL the frame last committed, in its profile's storage partition, never HttpOnly ones. The
// frame is found again for each call: one that has gone, or whose document is not http(s), reads "" and sets
// nothing.
//
//   browser::FrameCookieJarHost::Create(frame->GetGlobalId(), std::move(receiver));   // lives with its pipe
//
// Main thread only.

#include "engine/content/browser/global_routing_id.h"
#include "engine/ipc/pending_receiver.h"
#include "src/common/page_ipc/cookie_jar_host.h"

namespace browser {

class FrameCookieJarHost : public page_ipc::CookieJarHost {
 public:
  static void Create(content::GlobalRenderFrameHostId frame, ipc::PendingReceiver<page_ipc::CookieJarHost> receiver);

  explicit FrameCookieJarHost(content::GlobalRenderFrameHostId frame) : frame_(frame) {}
  FrameCookieJarHost(const FrameCookieJarHost&) = delete;
  FrameCookieJarHost& operator=(const FrameCookieJarHost&) = delete;

  // page_ipc::CookieJarHost:
  void ReadCookies(ReadReply reply) override;
  void StoreCookie(std::string line) override;

 private:
  const content::GlobalRenderFrameHostId frame_;
};

}  // namespace browser
