#pragma once

// One host resolution for a script module: the machine's resolver runs on the worker pool and the answer
// comes back on the sequence that started it, exactly once.
//
//   auto request = base::MakeRefCounted<net::HostLookupRequest>("localhost", nullptr,
//                                                                base::BindOnce(&OnResolved, std::move(promise)));
//   request->Run();   // the request keeps itself alive until it has answered
//
// The answer is (net error, addresses): OK with the addresses in the resolver's order, else the error and
// none. A resolution whose answer can never arrive (the worker pool has gone) answers ERR_FAILED.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/resolve_host_parameters.h"

namespace net {

class HostLookupRequest : public base::RefCountedThreadSafe<HostLookupRequest> {
 public:
  using Completion = base::OnceCallback<void(int error, std::vector<IPEndPoint> addresses)>;

  // Null parameters resolve with the defaults.
  HostLookupRequest(std::string host, std::unique_ptr<ResolveHostParameters> parameters, Completion completion);
  HostLookupRequest(const HostLookupRequest&) = delete;
  HostLookupRequest& operator=(const HostLookupRequest&) = delete;

  // Once, on a sequence with a default runner, in a process with a worker pool.
  void Run();

 private:
  friend class base::RefCountedThreadSafe<HostLookupRequest>;
  struct Answer;
  class AnswerGuard;

  ~HostLookupRequest();

  void OnComplete(int error, std::vector<IPEndPoint> addresses);

  const std::string host_;
  std::unique_ptr<ResolveHostParameters> parameters_;
  Completion completion_;
};

}  // namespace net
