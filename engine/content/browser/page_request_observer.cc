/*
 * Turns each authentication challenge of a page's loads into a numbered question, puts it to the
 * process-wide login hook and sends the answer back to the load. An entry in questions_ stays
 * until Answer or Drop erases it, whichever comes first, and a later call with that id finds
 * nothing. The observer deletes itself when its last receiver disconnects, which takes the open
 * questions and their delegates with it.
 */
#include "engine/content/browser/page_request_observer.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/web_contents.h"

namespace content {
namespace {

// Made on first use and not destroyed at exit, so the order of static destruction does not matter.
PageRequestObserver::LoginDelegateFactory& LoginHook() {
  static base::NoDestructor<PageRequestObserver::LoginDelegateFactory> hook;
  return *hook;
}

}  // namespace

// static
void PageRequestObserver::SetLoginDelegateFactory(LoginDelegateFactory factory) { LoginHook() = std::move(factory); }

// static
ipc::PendingRemote<net::RequestObserver> PageRequestObserver::Create(base::WeakPtr<WebContents> page,
                                                                     bool is_main_frame) {
  ipc::PendingRemote<net::RequestObserver> remote;
  auto* observer = new PageRequestObserver(std::move(page), is_main_frame);  // owns itself
  // The first endpoint is added here; without one no disconnect would ever come to delete the
  // observer.
  observer->Clone(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

PageRequestObserver::PageRequestObserver(base::WeakPtr<WebContents> page, bool is_main_frame)
    : page_(std::move(page)), is_main_frame_(is_main_frame) {
  DCHECK_ON_MAIN_THREAD();
  // Unretained holds because receivers_ is a member and goes with the observer.
  receivers_.set_disconnect_handler(base::BindRepeating(&PageRequestObserver::OnEndpointGone, base::Unretained(this)));
}

PageRequestObserver::~PageRequestObserver() = default;

void PageRequestObserver::Clone(ipc::PendingReceiver<net::RequestObserver> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void PageRequestObserver::OnEndpointGone() {
  // Nothing may touch a member after this delete.
  if (receivers_.empty()) delete this;
}

void PageRequestObserver::OnAuthRequired(const net::Url& url, bool first_auth_attempt,
                                         const net::AuthChallengeInfo& info,
                                         scoped_refptr<net::HttpResponseHeaders> headers,
                                         ipc::PendingRemote<net::AuthChallengeResponder> responder) {
  const int id = next_question_++;
  // Stored before the hook runs, so that an answer given inside the call finds its question. Such
  // an answer erases the entry and leaves this reference dangling, which is why the id is looked
  // up again below.
  Question& question = questions_[id];
  question.responder.Bind(std::move(responder));
  // The load went: its question goes with it, the delegate cancelled.
  question.responder.set_disconnect_handler(base::BindOnce(&PageRequestObserver::Drop, weak_factory_.GetWeakPtr(), id));
  std::unique_ptr<LoginDelegate> delegate;
  if (page_ && LoginHook()) {
    delegate = LoginHook().Run(info, page_.get(), is_main_frame_, url, std::move(headers), first_auth_attempt,
                               base::BindOnce(&PageRequestObserver::Answer, weak_factory_.GetWeakPtr(), id));
  }
  // Answered inside the call already, or nobody to ask: none.
  auto found = questions_.find(id);
  if (found == questions_.end()) return;
  if (!delegate) return Answer(id, std::nullopt);
  found->second.delegate = std::move(delegate);
}

void PageRequestObserver::Answer(int id, std::optional<net::AuthCredentials> credentials) {
  auto found = questions_.find(id);
  if (found == questions_.end()) return;
  found->second.responder->OnAuthCredentials(std::move(credentials));
  // The delegate may be running this answer: it is destroyed after the call, not inside it.
  std::unique_ptr<LoginDelegate> delegate = std::move(found->second.delegate);
  questions_.erase(found);
  if (delegate) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce([](std::unique_ptr<LoginDelegate>) {}, std::move(delegate)));
  }
}

// Erasing destroys the responder and the delegate together; an id already answered is ignored.
void PageRequestObserver::Drop(int id) { questions_.erase(id); }

}  // namespace content
