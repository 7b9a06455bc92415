#pragma once

// One host resolution for a script module: the machine's resolver runs on the worker pool and the answer
// comes back on the sequence that started it, exactly once.
//
//   auto request = base::MakeRefCounted<net::HostLookupRequest>("localhost", nullptr,
//                                                                base::BindOnce(&OnResolved, std::move(promise)));
//   request->Run();   // the request keeps itself alive until it has answered
//
// The answer is (net error, addresses): OK with the addresses in the resolver's order, else the error and
// none. A resolution whose answer can never arrive (the worker pool has gone, the resolver's pipe closed)
// answers ERR_FAILED.
//
// A process whose resolution another process serves (a utility child, with the resolver the main process
// handed it) sets that resolver once: Run then asks it instead of the machine.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/receiver.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/resolve_host_parameters.h"

namespace net {

class HostLookupRequest : public base::RefCountedThreadSafe<HostLookupRequest>, private ResolveHostClient {
 public:
  using Completion = base::OnceCallback<void(int error, std::vector<IPEndPoint> addresses)>;

  // Null parameters resolve with the defaults.
  HostLookupRequest(std::string host, std::unique_ptr<ResolveHostParameters> parameters, Completion completion);
  HostLookupRequest(const HostLookupRequest&) = delete;
  HostLookupRequest& operator=(const HostLookupRequest&) = delete;

  // Once, on a sequence with a default runner: through the process's resolver when one is set (on the
  // sequence that set it), else as RunOnThisMachine.
  void Run();
  // Once, in a process with a worker pool: the machine's resolver (host_resolver.h) on the pool.
  void RunOnThisMachine();

  // The resolver every later Run of this process asks; null gives the machine's back. The caller keeps it
  // alive while it is set.
  static void SetProcessResolver(HostResolverService* resolver);

 private:
  friend class base::RefCountedThreadSafe<HostLookupRequest>;
  struct Answer;
  class AnswerGuard;

  ~HostLookupRequest() override;

  void RunThrough(HostResolverService* resolver);
  // ResolveHostClient:
  void OnComplete(int32_t result, ResolveErrorInfo error_info,
                  std::optional<std::vector<IPEndPoint>> addresses) override;
  void OnResolverGone();

  void Finish(int error, std::vector<IPEndPoint> addresses);

  const std::string host_;
  std::unique_ptr<ResolveHostParameters> parameters_;
  Completion completion_;
  // Bound while another process resolves; the pipe's handlers keep the request alive until the answer.
  ipc::Receiver<ResolveHostClient> client_receiver_{this};
  scoped_refptr<HostLookupRequest> awaiting_answer_;
};

}  // namespace net
