#pragma once

// The embedder's side of one authentication challenge of a page's load (ContentBrowserClient::CreateLoginDelegate):
// it asks whoever may answer and runs the callback once with the credentials to retry with, or none (the
// challenge is then the response). Destroying it cancels the question: the callback is never run after that.

#include <optional>

#include "engine/base/functional/callback.h"
#include "engine/net/auth_credentials.h"

namespace content {

using LoginAuthRequiredCallback = base::OnceCallback<void(std::optional<net::AuthCredentials> credentials)>;

class LoginDelegate {
 public:
  virtual ~LoginDelegate() = default;
};

}  // namespace content
