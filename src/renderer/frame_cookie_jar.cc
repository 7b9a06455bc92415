/*
 * Serves a frame's cookie reads and writes by passing them to the main process, binding the pipe
 * lazily before either call.
 */
#include "src/renderer/frame_cookie_jar.h"

#include <tuple>

#include "engine/renderer/web/frame.h"
#include "src/renderer/browser_interface.h"

namespace renderer {

FrameCookieJar::FrameCookieJar(web::Frame& frame) : frame_(frame) { frame_.set_cookie_jar_client(this); }

FrameCookieJar::~FrameCookieJar() {
  // Another client may have taken the slot since, and must not be cleared here.
  if (frame_.cookie_jar_client() == this) frame_.set_cookie_jar_client(nullptr);
  frame_.RemoveObserver(this);
}

bool FrameCookieJar::EnsureHost() {
  if (!host_.is_bound()) BindBrowserInterface(frame_, &host_);
  return host_.is_bound();
}

std::string FrameCookieJar::Cookies() {
  if (!EnsureHost()) return std::string();
  auto answer = host_.SyncCall(&page_ipc::CookieJarHost::ReadCookies);
  return answer ? std::get<0>(*answer) : std::string();
}

void FrameCookieJar::SetCookie(const std::string& line) {
  // Without a connection the assignment is dropped.
  if (EnsureHost()) host_->StoreCookie(line);
}

}  // namespace renderer
