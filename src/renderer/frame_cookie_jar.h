#pragma once

// A frame's document.cookie over one pipe of its own to the main process (page_ipc::CookieJarHost), made on the
// first use and kept: reads wait for their answer, and a read after an assignment sees it, since both go in
// order on that pipe.
//
//   frame.AddOwnedObserver(std::make_unique<renderer::FrameCookieJar>(frame));   // the frame's cookie client
//
// Owned by its frame; renderer main thread only.

#include <string>

#include "engine/ipc/remote.h"
#include "engine/renderer/web/cookie_jar_client.h"
#include "engine/renderer/web/frame_observer.h"
#include "src/common/page_ipc/cookie_jar_host.h"

namespace web {
class Frame;
}

namespace renderer {

class FrameCookieJar : public web::FrameObserver, public web::CookieJarClient {
 public:
  // Becomes the frame's cookie-jar client.
  explicit FrameCookieJar(web::Frame& frame);
  FrameCookieJar(const FrameCookieJar&) = delete;
  FrameCookieJar& operator=(const FrameCookieJar&) = delete;
  ~FrameCookieJar() override;

  // web::CookieJarClient:
  std::string Cookies() override;
  void SetCookie(const std::string& line) override;

 private:
  // Bound on first use; false when the frame has no connection to the main process.
  bool EnsureHost();

  web::Frame& frame_;
  ipc::Remote<page_ipc::CookieJarHost> host_;
};

}  // namespace renderer
