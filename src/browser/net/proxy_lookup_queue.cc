#include "src/browser/net/proxy_lookup_queue.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/net/network_context.h"

namespace browser {

ProxyLookupQueue::ProxyLookupQueue(ContextGetter context) : context_(std::move(context)) { DCHECK_ON_MAIN_THREAD(); }

ProxyLookupQueue::~ProxyLookupQueue() {
  // Nobody's promise is left unsettled.
  for (Pending& pending : pending_) std::move(pending.answer).Run(std::string());
}

void ProxyLookupQueue::Lookup(net::Url url, AnswerCallback answer) {
  pending_.push_back({std::move(url), std::move(answer)});
  if (!in_flight_) StartNext();
}

void ProxyLookupQueue::StartNext() {
  if (pending_.empty()) return;
  in_flight_ = true;
  net::NetworkContext* context = context_.Run();
  if (!context) {
    // Answered from a task, as the context answers.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&ProxyLookupQueue::OnAnswer, weak_factory_.GetWeakPtr(), std::string()));
    return;
  }
  context->LookUpProxyForUrl(pending_.front().url,
                             base::BindOnce(&ProxyLookupQueue::OnAnswer, weak_factory_.GetWeakPtr()));
}

void ProxyLookupQueue::OnAnswer(std::string proxies) {
  in_flight_ = false;
  // A reference for the answer's length: the last holder may let go inside it.
  scoped_refptr<ProxyLookupQueue> self(this);
  AnswerCallback answer = std::move(pending_.front().answer);
  pending_.pop_front();
  std::move(answer).Run(std::move(proxies));
  StartNext();
}

}  // namespace browser
