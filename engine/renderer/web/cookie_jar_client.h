#pragma once

// The renderer engine's way to a frame's cookies for document.cookie: the frame's cookie-jar client reads the
// cookies a script of the document may see (never HttpOnly ones) and sets one cookie line at a time, both for
// the frame's own URL, which the client's other end knows.
//
//   std::string cookies = frame.cookie_jar_client()->Cookies();   // "a=1; b=2"; the reader waits for it
//   frame.cookie_jar_client()->SetCookie("js=4; Max-Age=60");

#include <string>

namespace web {

class CookieJarClient {
 public:
  virtual std::string Cookies() = 0;
  virtual void SetCookie(const std::string& line) = 0;

 protected:
  virtual ~CookieJarClient() = default;
};

}  // namespace web
