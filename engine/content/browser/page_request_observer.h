#pragma once

// The observer of a page's requests (net::RequestObserver) that the page's network factories carry: the
// network service's authentication questions about a frame's loads become the embedder's login hook for that
// page (SetLoginDelegateFactory, installed by the browser client), whose answer goes back as the challenge's
// answer. No hook, no page any more, or no delegate answers with none: the challenge is the response.
//
//   factory_params.request_observer = PageRequestObserver::Create(page->GetWeakPtr(), frame->IsMainFrame());
//
// Owns itself: it lives while an endpoint of it is bound (the factory's and each load's clone), and a question
// still open when the load goes is cancelled with it. Main thread only.

#include <map>
#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/login_delegate.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/request_observer.h"

namespace content {

class WebContents;

class PageRequestObserver : public net::RequestObserver {
 public:
  // The embedder's login hook: the delegate of one challenge of `web_contents`'s load, or null for none.
  using LoginDelegateFactory = base::RepeatingCallback<std::unique_ptr<LoginDelegate>(
      const net::AuthChallengeInfo& info, WebContents* web_contents, bool is_main_frame, const net::Url& url,
      scoped_refptr<net::HttpResponseHeaders> headers, bool first_auth_attempt, LoginAuthRequiredCallback callback)>;

  // Replaces the hook; a null callback leaves none.
  static void SetLoginDelegateFactory(LoginDelegateFactory factory);

  static ipc::PendingRemote<net::RequestObserver> Create(base::WeakPtr<WebContents> page, bool is_main_frame);

  PageRequestObserver(const PageRequestObserver&) = delete;
  PageRequestObserver& operator=(const PageRequestObserver&) = delete;
  ~PageRequestObserver() override;

  // net::RequestObserver:
  void Clone(ipc::PendingReceiver<net::RequestObserver> receiver) override;
  void OnAuthRequired(const net::Url& url, bool first_auth_attempt, const net::AuthChallengeInfo& info,
                      scoped_refptr<net::HttpResponseHeaders> headers,
                      ipc::PendingRemote<net::AuthChallengeResponder> responder) override;

 private:
  // One open question: its answer port and the delegate asking for it.
  struct Question {
    ipc::Remote<net::AuthChallengeResponder> responder;
    std::unique_ptr<LoginDelegate> delegate;
  };

  PageRequestObserver(base::WeakPtr<WebContents> page, bool is_main_frame);

  void OnEndpointGone();
  void Answer(int id, std::optional<net::AuthCredentials> credentials);
  void Drop(int id);

  const base::WeakPtr<WebContents> page_;
  const bool is_main_frame_;
  ipc::ReceiverSet<net::RequestObserver> receivers_;
  std::map<int, Question> questions_;
  int next_question_ = 1;
  base::WeakPtrFactory<PageRequestObserver> weak_factory_{this};
};

}  // namespace content
