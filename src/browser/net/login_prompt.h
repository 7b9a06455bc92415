#pragma once

// One authentication challenge put to the application's scripts: the `authenticate` event of the page whose
// load met it, or of the app object when no page is involved (a utility child's request):
//
//   page.on('authenticate', (event, details, challenge, answer) => { event.preventDefault(); answer('ada', 'pw'); });
//   app.on('authenticate', (event, null, details, challenge, answer) => ...);
//
// details: {href, procId, topFrame, initialTry, responseHeaders}; challenge: {isProxy, scheme, host, port, realm}.
// The event is emitted from a task of its own, never inside the engine's call; a prompt destroyed before it
// emits nothing. Unless a listener prevents the default, the challenge is answered with no credentials right
// after the event; answer(user, password) (two texts) answers with them, any other call with none, and only
// the first answer counts.
//
// Its owner (the engine, or AuthResponderRelay) decides its life. Main thread only.

#include <cstdint>
#include <optional>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/login_delegate.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/url.h"
#include "src/binding/call_arguments.h"

namespace api {
class WebPage;
}

namespace content {
class WebContents;
}

namespace browser {

inline constexpr char kAuthenticateEvent[] = "authenticate";

class LoginPrompt : public content::LoginDelegate {
 public:
  // `web_contents` null: the app object hears it.
  LoginPrompt(const net::AuthChallengeInfo& challenge, content::WebContents* web_contents, bool is_main_frame,
              int32_t process_id, const net::Url& url, scoped_refptr<net::HttpResponseHeaders> headers,
              bool first_auth_attempt, content::LoginAuthRequiredCallback callback);
  LoginPrompt(const LoginPrompt&) = delete;
  LoginPrompt& operator=(const LoginPrompt&) = delete;
  ~LoginPrompt() override;

 private:
  struct Challenge {
    net::AuthChallengeInfo info;
    // The page's script object, looked up when the challenge came; `for_page` tells a page without one (or
    // gone since) from the app's challenge.
    base::WeakPtr<api::WebPage> page;
    bool for_page;
    bool is_main_frame;
    int32_t process_id;
    net::Url url;
    scoped_refptr<net::HttpResponseHeaders> headers;
    bool first_auth_attempt;
  };

  void OnPostedChallenge(Challenge challenge);
  void AnswerFromScript(binding::CallArguments* args);
  void Answer(std::optional<net::AuthCredentials> credentials);

  content::LoginAuthRequiredCallback callback_;
  base::WeakPtrFactory<LoginPrompt> weak_factory_{this};
};

}  // namespace browser
