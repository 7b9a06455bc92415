#include "engine/net/host_lookup_request.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/net/host_resolver.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

HostResolverService* g_process_resolver = nullptr;

}  // namespace

struct HostLookupRequest::Answer {
  int error = ERR_FAILED;
  std::vector<IPEndPoint> addresses;
};

// Goes with the reply: when the reply is dropped unrun, the request still answers, with ERR_FAILED. It lives
// and dies on the request's own sequence (the reply's home), never on the worker.
class HostLookupRequest::AnswerGuard {
 public:
  explicit AnswerGuard(scoped_refptr<HostLookupRequest> request) : request_(std::move(request)) {}
  AnswerGuard(AnswerGuard&& other) noexcept = default;
  AnswerGuard& operator=(AnswerGuard&&) = delete;
  ~AnswerGuard() {
    if (request_) request_->Finish(ERR_FAILED, {});
  }

  void Answer(HostLookupRequest::Answer answer) {
    scoped_refptr<HostLookupRequest> request = std::move(request_);
    request->Finish(answer.error, std::move(answer.addresses));
  }

 private:
  scoped_refptr<HostLookupRequest> request_;
};

HostLookupRequest::HostLookupRequest(std::string host, std::unique_ptr<ResolveHostParameters> parameters,
                                     Completion completion)
    : host_(std::move(host)), parameters_(std::move(parameters)), completion_(std::move(completion)) {
  if (!parameters_) parameters_ = std::make_unique<ResolveHostParameters>();
}

HostLookupRequest::~HostLookupRequest() = default;

// static
void HostLookupRequest::SetProcessResolver(HostResolverService* resolver) { g_process_resolver = resolver; }

void HostLookupRequest::Run() {
  if (g_process_resolver) {
    RunThrough(g_process_resolver);
    return;
  }
  RunOnThisMachine();
}

void HostLookupRequest::RunThrough(HostResolverService* resolver) {
  CHECK(completion_) << "a host lookup runs once";
  awaiting_answer_ = this;
  resolver->ResolveHost(host_, /*port=*/0, *parameters_, client_receiver_.BindNewPipeAndPassRemote());
  // Unretained: the receiver is a member and runs nothing once it is gone.
  client_receiver_.set_disconnect_handler(base::BindOnce(&HostLookupRequest::OnResolverGone, base::Unretained(this)));
}

void HostLookupRequest::OnComplete(int32_t result, ResolveErrorInfo error_info,
                                   std::optional<std::vector<IPEndPoint>> addresses) {
  // The reason is the error information's; a failure it does not name is the result's.
  const int error = error_info.error != OK ? error_info.error : result;
  Finish(error, addresses ? std::move(*addresses) : std::vector<IPEndPoint>());
}

void HostLookupRequest::OnResolverGone() { Finish(ERR_FAILED, {}); }

void HostLookupRequest::RunOnThisMachine() {
  CHECK(completion_) << "a host lookup runs once";
  if (!base::ThreadPoolInstance::Get()) {
    // No worker pool in this process: the answer still comes later, as a failure.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce([](AnswerGuard) {}, AnswerGuard(this)));
    return;
  }
  const std::string host = host_;
  const ResolveHostParameters parameters = *parameters_;
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()},
      base::BindOnce(
          [](std::string host, ResolveHostParameters parameters) {
            Answer answer;
            answer.error = HostResolver().Resolve(host, parameters, &answer.addresses);
            return answer;
          },
          host, parameters),
      base::BindOnce([](AnswerGuard guard, Answer answer) { guard.Answer(std::move(answer)); }, AnswerGuard(this)));
}

void HostLookupRequest::Finish(int error, std::vector<IPEndPoint> addresses) {
  scoped_refptr<HostLookupRequest> keep_alive(this);
  // No second answer or disconnect follows.
  client_receiver_.reset();
  awaiting_answer_ = nullptr;
  if (!completion_) return;
  std::move(completion_).Run(error, error == OK ? std::move(addresses) : std::vector<IPEndPoint>());
}

}  // namespace net
