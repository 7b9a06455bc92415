/*
 * Exercises the loader factories and host resolvers that a NetworkContext hands out. Each
 * parameterized test runs once with the pipe ends used directly and once with them sent over a
 * socket pair between two connections, so both paths must behave alike. The fixture makes an end,
 * passes it through Deliver and gives the test whatever came out. Answers arrive asynchronously,
 * so tests wait on run loops and then often drain the executor to catch anything surplus.
 * Recording clients, factories and observers hold what arrived for the assertions.
 */
#include "engine/net/network_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/host_resolver.h"
#include "engine/net/net_errors.h"
#include "engine/net/request_observer.h"
#include "engine/net/shared_url_loader_factory.h"
#include "tests/support/test_url_loader_client.h"

namespace net {
namespace {

// Carries pipe ends from the side that serves them to the side that uses them.
class EndCarrier {
 public:
  // Only declared here, because its base is a template over EndCarrier whose virtual methods it
  // overrides, which needs EndCarrier to be complete.
  class Proxy;
  // The child's bind handler compares the requested interface name with this one, so both sides
  // must use the same constant.
  static constexpr char kName[] = "kestrane.test.EndCarrier";
  virtual ~EndCarrier() = default;
  virtual void TakeFactory(ipc::PendingRemote<UrlLoaderFactory> factory) = 0;
  virtual void TakeResolver(ipc::PendingRemote<HostResolverService> resolver) = 0;
  using Methods = ipc::MethodList<&EndCarrier::TakeFactory, &EndCarrier::TakeResolver>;
};

// The sending half: each call becomes a posted message that names the method and takes ownership
// of the pipe end. It returns without waiting for the other side, which is why Deliver runs a loop
// afterwards.
class EndCarrier::Proxy : public ipc::InterfaceProxy<EndCarrier> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void TakeFactory(ipc::PendingRemote<UrlLoaderFactory> factory) override {
    Post(&EndCarrier::TakeFactory, std::move(factory));
  }
  void TakeResolver(ipc::PendingRemote<HostResolverService> resolver) override {
    Post(&EndCarrier::TakeResolver, std::move(resolver));
  }
};

// The receiving half, on the child's side. An end is stored before quit runs, so it is already in
// place when the waiting loop in Deliver returns.
class ArrivedEnds : public EndCarrier {
 public:
  void TakeFactory(ipc::PendingRemote<UrlLoaderFactory> factory) override {
    this->factory = std::move(factory);
    if (quit) quit.Run();
  }
  void TakeResolver(ipc::PendingRemote<HostResolverService> resolver) override {
    this->resolver = std::move(resolver);
    if (quit) quit.Run();
  }
  ipc::PendingRemote<UrlLoaderFactory> factory;
  ipc::PendingRemote<HostResolverService> resolver;
  base::RepeatingClosure quit;
};

// The ends a network context hands out, used in the same process or from the far side of a channel (the
// parameter), as a utility child uses the main process's.
class NetworkContextTest : public testing::TestWithParam<bool> {
 protected:
  // Without the parameter, setup stops after the thread pool and the temporary directory, leaving
  // both connections null and the carrier unbound. With it, a parent and a child connection are
  // joined in this one process, and the carrier runs from parent to child.
  void SetUp() override {
    base::ThreadPoolInstance::Create("NetworkContextTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    if (!GetParam()) return;
    auto [parent_socket, child_socket] = ipc::Channel::CreateSocketPair();
    parent_ = std::make_unique<ipc::Connection>(std::move(parent_socket), ipc::Connection::Side::kParent);
    child_ = std::make_unique<ipc::Connection>(std::move(child_socket), ipc::Connection::Side::kChild);
    // Set before the connections start, so that the carrier's bind request finds a handler. The
    // handler holds a bare pointer to the fixture, which holds because TearDown drops child_ while
    // the fixture still exists.
    child_->set_bind_handler(base::BindRepeating(
        [](NetworkContextTest* test, uint32_t, const std::string& name, uint32_t endpoint) {
          // Returning false turns down any interface but the carrier.
          if (name != EndCarrier::kName) return false;
          test->carrier_receiver_.Bind(ipc::TakeReceiver<EndCarrier>(*test->child_, endpoint));
          return true;
        },
        this));
    parent_->Start();
    child_->Start();
    ipc::BindInterface(*parent_, 0, carrier_.BindNewPipeAndPassReceiver());
  }
  void TearDown() override {
    // Self-owned ends go once they hear that their remotes went: the channel and the loads' tasks run before
    // the executor goes.
    carrier_.reset();
    carrier_receiver_.reset();
    child_.reset();
    parent_.reset();
    base::RunLoop().RunUntilIdle();
    // The process resolver and the host map are static state that a test may have set. They are
    // put back here so that the next test starts without them.
    HostLookupRequest::SetProcessResolver(nullptr);
    HostResolver::SetHostMapForTesting({});
    base::ThreadPoolInstance::Destroy();
  }

  // What the user's side holds: the end itself, or what arrived after crossing the channel.
  template <typename Interface>
  ipc::PendingRemote<Interface> Deliver(ipc::PendingRemote<Interface> end) {
    // In the same process there is nothing to cross, so the caller gets the very end it passed in.
    if (!GetParam()) return end;
    base::RunLoop run_loop;
    // A run loop can run just once, so each delivery makes a new one and replaces the closure left
    // by the delivery before.
    arrived_.quit = run_loop.QuitClosure();
    // Chosen at compile time, since the two branches return different types. Any interface other
    // than the loader factory takes the resolver branch, so a third kind of end needs its own
    // branch and carrier method.
    if constexpr (std::is_same_v<Interface, UrlLoaderFactory>) {
      carrier_->TakeFactory(std::move(end));
      run_loop.Run();
      return std::move(arrived_.factory);
    } else {
      carrier_->TakeResolver(std::move(end));
      run_loop.Run();
      return std::move(arrived_.resolver);
    }
  }

  // The context gets the receiving end at once, while the remote end goes through Deliver. The
  // factory is therefore served on the context's side even when its user sits across the channel.
  ipc::PendingRemote<UrlLoaderFactory> NewFactory(UrlLoaderFactoryParams params) {
    ipc::PendingRemote<UrlLoaderFactory> factory;
    context_->CreateUrlLoaderFactory(factory.InitWithNewPipeAndPassReceiver(), std::move(params));
    return Deliver(std::move(factory));
  }
  ipc::PendingRemote<HostResolverService> NewResolver() {
    ipc::PendingRemote<HostResolverService> resolver;
    context_->CreateHostResolver(resolver.InitWithNewPipeAndPassReceiver());
    return Deliver(std::move(resolver));
  }

  // Declared first and so destroyed last: the context, connections and pipe ends below may still
  // need the executor while they go.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  // Held by pointer so that a test can destroy the context midway and watch what becomes of the
  // ends it served.
  std::unique_ptr<NetworkContext> context_ = std::make_unique<NetworkContext>();
  std::unique_ptr<ipc::Connection> parent_;
  std::unique_ptr<ipc::Connection> child_;
  ArrivedEnds arrived_;
  // Must follow arrived_, whose address it takes, so that it is also destroyed before it.
  ipc::Receiver<EndCarrier> carrier_receiver_{&arrived_};
  ipc::Remote<EndCarrier> carrier_;
};

// Bool() supplies false and true, so each TEST_P runs twice and its name ends in /InProcess or
// /AcrossProcesses.
INSTANTIATE_TEST_SUITE_P(InProcessAndAcross, NetworkContextTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "AcrossProcesses" : "InProcess";
                         });

struct Resolution {
  int32_t result = 1;
  ResolveErrorInfo error_info;
  std::optional<std::vector<IPEndPoint>> addresses;
};

// Keeps a list of answers rather than the latest one, so that a second answer to the same lookup
// shows up in the count. The loop can be run once, which is why each case makes its own client.
class RecordingResolveClient : public ResolveHostClient {
 public:
  void OnComplete(int32_t result, ResolveErrorInfo error_info,
                  std::optional<std::vector<IPEndPoint>> addresses) override {
    answers.push_back({result, error_info, std::move(addresses)});
    run_loop.Quit();
  }
  std::vector<Resolution> answers;
  base::RunLoop run_loop;
};

std::string Describe(const std::optional<std::vector<IPEndPoint>>& addresses) {
  if (!addresses) return "none";
  std::string text;
  for (const IPEndPoint& address : *addresses) {
    text += (text.empty() ? "" : " ") + address.ToStringWithoutPort() + "/" + std::to_string(address.port());
  }
  return text;
}

TEST_P(NetworkContextTest, ResolvesOnceWithTheReasonOfAFailure) {
  HostResolver::SetHostMapForTesting({{"mapped.test", {"192.0.2.7", "2001:db8::7"}}});
  ipc::Remote<HostResolverService> resolver(NewResolver());
  ResolveHostParameters ipv4_only;
  ipv4_only.dns_query_type = DnsQueryType::kA;
  const struct {
    std::string host;
    uint16_t port;
    ResolveHostParameters parameters;
    int error;
    std::string addresses;
  } cases[] = {
      {"localhost", 80, {}, OK, "127.0.0.1/80 ::1/80"},
      {"mapped.test", 0, {}, OK, "192.0.2.7/0 2001:db8::7/0"},
      {"mapped.test", 443, ipv4_only, OK, "192.0.2.7/443"},
      {"no-such-host.invalid", 80, {}, ERR_NAME_NOT_RESOLVED, "none"},
      {"", 0, {}, ERR_NAME_NOT_RESOLVED, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
    RecordingResolveClient client;
    ipc::Receiver<ResolveHostClient> receiver(&client);
    resolver->ResolveHost(c.host, c.port, c.parameters, receiver.BindNewPipeAndPassRemote());
    client.run_loop.Run();
    // The loop above stops at the first answer. Draining the remaining tasks gives a wrongly
    // repeated answer the chance to arrive before the count is checked.
    base::RunLoop().RunUntilIdle();
    ASSERT_EQ(client.answers.size(), 1u);
    EXPECT_EQ(client.answers[0].result, c.error);
    // The code is reported twice, as the result and inside the error info, and the two must agree
    // on success as well as on failure.
    EXPECT_EQ(client.answers[0].error_info.error, c.error);
    EXPECT_EQ(Describe(client.answers[0].addresses), c.addresses);
  }
}

// A process whose lookups another process answers: every lookup goes to the resolver it was handed, and one
// whose resolver has gone fails instead of waiting for ever.
TEST_P(NetworkContextTest, LookupsOfAProcessGoToTheResolverItWasHanded) {
  // Known only to the serving side's resolver, which the map stands for.
  HostResolver::SetHostMapForTesting({{"served.test", {"198.51.100.1"}}});
  ipc::Remote<HostResolverService> resolver(NewResolver());
  // Registers a bare pointer, so the remote has to outlive every lookup made through it. It stays
  // registered after its pipe has gone, which the last lookup below relies on.
  HostLookupRequest::SetProcessResolver(resolver.get());

  // Runs one request to its end and returns its error and described addresses. The callback writes
  // through pointers to locals, which works because the lambda does not return until the callback
  // has quit the loop.
  auto lookup = [](std::string host) {
    std::pair<int, std::string> answer{1, ""};
    base::RunLoop run_loop;
    auto request = base::MakeRefCounted<HostLookupRequest>(
        std::move(host), nullptr,
        base::BindOnce(
            [](std::pair<int, std::string>* out, base::OnceClosure quit, int error, std::vector<IPEndPoint> found) {
              *out = {error, Describe(found)};
              std::move(quit).Run();
            },
            &answer, run_loop.QuitClosure()));
    request->Run();
    run_loop.Run();
    return answer;
  };
  // The request is given a host but no port, hence the "/0" after the address.
  EXPECT_EQ(lookup("served.test"), std::make_pair(static_cast<int>(OK), std::string("198.51.100.1/0")));
  // The address text is empty rather than "none": this callback receives a plain vector, so
  // Describe sees an empty list and never an absent one.
  EXPECT_EQ(lookup("no-such-host.invalid"), std::make_pair(static_cast<int>(ERR_NAME_NOT_RESOLVED), std::string()));

  base::RunLoop resolver_gone;
  resolver.set_disconnect_handler(resolver_gone.QuitClosure());
  // Destroying the context closes the serving end of the resolver's pipe. The test waits until the
  // remote has noticed, so that the next lookup starts with a resolver already known to be gone.
  context_.reset();
  resolver_gone.Run();
  // The host map still knows served.test, so an answer of OK here would mean the lookup had fallen
  // back to resolving in its own process. ERR_FAILED also tells a lost resolver from a name that
  // does not exist.
  EXPECT_EQ(lookup("served.test"), std::make_pair(static_cast<int>(ERR_FAILED), std::string()));
}

TEST_P(NetworkContextTest, FactoriesLoadFilesAndRefuseOtherSchemes) {
  // 200,003 bytes with a distinct ending, so that a body cut short or joined in the wrong order
  // fails the size check or the "xend" check.
  const std::string big = std::string(200 * 1000, 'x') + "end";
  ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("big.txt"), big));
  // A trusted factory must name its child process. Leaving out process_id would end the process,
  // as the death test at the end shows.
  auto factory = base::MakeRefCounted<SharedUrlLoaderFactory>(NewFactory({.process_id = 4242, .is_trusted = true}));
  const struct {
    Url url;
    int error;
    std::string mime_type;
    size_t body_size;
  } cases[] = {
      {FilePathToFileUrl(dir_.GetPath().Append("big.txt")), OK, "text/plain", big.size()},
      {FilePathToFileUrl(dir_.GetPath().Append("missing.txt")), ERR_FILE_NOT_FOUND, "", 0},
      {Url("ftp://127.0.0.1:9/"), ERR_UNKNOWN_URL_SCHEME, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.spec());
    ResourceRequest request;
    request.url = c.url;
    testing_support::TestUrlLoaderClient client;
    ipc::Remote<UrlLoader> loader;
    factory->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 0, 0, request, client.BindNewRemote(), {});
    client.RunUntilComplete();
    ASSERT_TRUE(client.completion());
    EXPECT_EQ(client.completion()->error_code, c.error);
    // Failures, too, must reach the client as exactly one completion, and not as silence or a
    // dropped pipe.
    EXPECT_EQ(client.completion_count(), 1);
    // A failed load is checked for its completion alone; the head and body checks below apply to
    // the file that exists.
    if (c.error != OK) continue;
    ASSERT_TRUE(client.head());
    EXPECT_EQ(client.head()->mime_type, c.mime_type);
    EXPECT_EQ(client.body().size(), c.body_size);
    EXPECT_TRUE(client.body().ends_with("xend"));
  }
}

// The observer a factory's owner hands it, bound to as many endpoints as are made of it.
class BoundRequestObserver : public RequestObserver {
 public:
  ipc::PendingRemote<RequestObserver> BindNewRemote() {
    ipc::PendingRemote<RequestObserver> remote;
    receivers.Add(this, remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }
  // Adds a further pipe to the same set, so the set's size is the number of live observer pipes,
  // whoever made them.
  void Clone(ipc::PendingReceiver<RequestObserver> receiver) override { receivers.Add(this, std::move(receiver)); }
  ipc::ReceiverSet<RequestObserver> receivers;
};

// The observer's pipe is the factory's for its whole life, clones included, whichever process uses the factory.
TEST_P(NetworkContextTest, AFactoryHoldsItsRequestObserverUntilItsLastPipeGoes) {
  BoundRequestObserver observer;
  base::RunLoop observer_released;
  // Set before the observer's remote is handed out, so that its release cannot go unnoticed.
  observer.receivers.set_disconnect_handler(observer_released.QuitClosure());
  ipc::Remote<UrlLoaderFactory> factory(NewFactory({.process_id = 4242,
                                                    .is_trusted = true,
                                                    .opaque_response_blocking = false,
                                                    .request_observer = observer.BindNewRemote()}));
  ipc::Remote<UrlLoaderFactory> clone;
  factory->Clone(clone.BindNewPipeAndPassReceiver());
  // Lets the Clone call be served before counting. A size of 1 then shows that cloning the factory
  // did not open a second observer pipe.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(observer.receivers.size(), 1u);

  factory.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(observer.receivers.size(), 1u) << "the clone still holds the factory";

  clone.reset();
  // Waits for the disconnect itself: if the factory kept the observer after its last pipe closed,
  // this loop would not end.
  observer_released.Run();
  EXPECT_TRUE(observer.receivers.empty());
}

// Serves one load by telling its client a redirect, a response with a body and the end, and keeps what it
// was asked.
class RecordingFactory : public UrlLoaderFactory {
 public:
  // Sends the whole life of a load in one call: redirect, response, completion. The client reads
  // these from its pipe later, so they must already be in the order a client expects. Running quit
  // last tells the test that every field below has been recorded.
  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t request_id, uint32_t options,
                            const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client,
                            const TrafficAnnotation& traffic_annotation) override {
    // Kept so that the loader's pipe stays open after this call, and so that the test can check
    // that a valid end arrived.
    this->loader = std::move(loader);
    this->request_id = request_id;
    this->options = options;
    this->request = request;
    annotation = traffic_annotation.unique_id_hash_code;
    ipc::Remote<UrlLoaderClient> remote(std::move(client));
    RedirectInfo redirect;
    redirect.status_code = 307;
    redirect.new_method = "POST";
    redirect.new_url = Url("https://example.test/next");
    redirect.new_site_for_cookies = SiteForCookies::FromUrl(redirect.new_url);
    redirect.new_referrer = "https://example.test/";
    UrlResponseHead redirect_head;
    redirect_head.headers = base::MakeRefCounted<HttpResponseHeaders>("HTTP/1.1 307 Temporary Redirect");
    remote->OnReceiveRedirect(redirect, std::move(redirect_head));

    UrlResponseHead head;
    head.headers = base::MakeRefCounted<HttpResponseHeaders>("HTTP/1.1 203 Non-Authoritative Information");
    // The same header is added twice with different case. The test looks it up in lower case and
    // expects both values joined as "a=1, b=2", which covers case-blind names, repeats and their
    // order.
    head.headers->AddHeader("Set-Cookie", "a=1");
    head.headers->AddHeader("set-cookie", "b=2");
    head.mime_type = "application/json";
    // The length of the body written below: {"ok":true} is 11 bytes.
    head.content_length = 11;
    head.did_mime_sniff = true;
    // The body is written before the consumer end is sent. The producer is local, so it closes
    // when this method returns, which marks the end of the body for the reader.
    ipc::DataPipeProducerHandle producer;
    ipc::DataPipeConsumerHandle consumer;
    CHECK(ipc::CreateDataPipe(nullptr, producer, consumer) == ipc::Result::kOk);
    size_t written = 0;
    const std::string body = "{\"ok\":true}";
    CHECK(producer.WriteData(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()), &written) ==
          ipc::Result::kOk);
    remote->OnReceiveResponse(std::move(head), std::move(consumer), "metadata");
    UrlLoaderCompletionStatus status(OK);
    // Differs from the 11 of the body lengths, so that mixing up the fields on the way would show.
    status.encoded_data_length = 40;
    status.encoded_body_length = 11;
    status.decoded_body_length = 11;
    remote->OnComplete(status);
    if (quit) quit.Run();
  }
  // Drops the receiver, as the test uses a single pipe to this factory.
  void Clone(ipc::PendingReceiver<UrlLoaderFactory>) override {}

  ipc::PendingReceiver<UrlLoader> loader;
  int32_t request_id = 0;
  uint32_t options = 0;
  ResourceRequest request;
  int32_t annotation = 0;
  base::RepeatingClosure quit;
};

// Keeps the redirect and its head. Response, body and completion still go to the base class, whose
// accessors the test reads.
class RedirectRecordingClient : public testing_support::TestUrlLoaderClient {
 public:
  void OnReceiveRedirect(const RedirectInfo& info, UrlResponseHead head) override {
    redirect = info;
    redirect_head = std::move(head);
  }
  std::optional<RedirectInfo> redirect;
  std::optional<UrlResponseHead> redirect_head;
};

TEST_P(NetworkContextTest, ALoadsRecordsArriveWhole) {
  RecordingFactory recorder;
  // This factory is the recorder rather than one from the context, but it takes the same route
  // through Deliver. The test therefore looks at what the pipes, and in one variant the channel,
  // do to each record.
  ipc::PendingRemote<UrlLoaderFactory> pending;
  ipc::Receiver<UrlLoaderFactory> recorder_receiver(&recorder, pending.InitWithNewPipeAndPassReceiver());
  ipc::Remote<UrlLoaderFactory> factory(Deliver(std::move(pending)));

  ResourceRequest request;
  request.method = "PUT";
  request.url = Url("https://example.test/upload?x=1");
  request.referrer = Url("https://example.test/");
  request.headers.SetHeader("Content-Type", "text/plain");
  // An empty value must arrive as a header that is present, not as one that is missing.
  request.headers.SetHeader("X-Empty", "");
  request.request_body = base::MakeRefCounted<ResourceRequestBody>();
  // The trailing zero byte would be lost if the bytes were ever handled as a C string, so the
  // received element must still have three.
  request.request_body->AppendBytes({'h', 'i', 0});
  // Describes part of a file without the test creating it: what must arrive is the path, offset 7,
  // length 9 and the expected modification time.
  request.request_body->AppendFileRange(base::FilePath("/tmp/part.bin"), 7, 9,
                                        base::Time::FromSecondsSinceUnixEpoch(1700000000));
  RedirectRecordingClient client;
  ipc::Remote<UrlLoader> loader;
  base::RunLoop arrived;
  // Set before the load starts, since the recorder skips an unset closure and the loop below would
  // then wait for ever.
  recorder.quit = arrived.QuitClosure();
  factory->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 17, 3, request, client.BindNewRemote(),
                                TrafficAnnotation{.unique_id_hash_code = 77012883});
  // Two waits, because the request travels to the recorder and the replies travel back: the first
  // ends when the request is recorded, the second when the client has its completion.
  arrived.Run();
  client.RunUntilComplete();

  EXPECT_EQ(recorder.request_id, 17);
  EXPECT_EQ(recorder.options, 3u);
  EXPECT_EQ(recorder.annotation, 77012883);
  EXPECT_TRUE(recorder.loader.is_valid());
  EXPECT_EQ(recorder.request.method, "PUT");
  EXPECT_EQ(recorder.request.url.spec(), "https://example.test/upload?x=1");
  EXPECT_EQ(recorder.request.referrer.spec(), "https://example.test/");
  EXPECT_EQ(recorder.request.headers, request.headers);
  ASSERT_TRUE(recorder.request.request_body);
  const std::vector<DataElement>& elements = recorder.request.request_body->elements();
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].bytes().bytes, (std::vector<uint8_t>{'h', 'i', 0}));
  EXPECT_EQ(elements[1].file().path.value(), "/tmp/part.bin");
  EXPECT_EQ(elements[1].file().offset, 7u);
  EXPECT_EQ(elements[1].file().length, 9u);
  EXPECT_EQ(elements[1].file().expected_modification_time, base::Time::FromSecondsSinceUnixEpoch(1700000000));

  ASSERT_TRUE(client.redirect);
  EXPECT_EQ(client.redirect->status_code, 307);
  EXPECT_EQ(client.redirect->new_method, "POST");
  EXPECT_EQ(client.redirect->new_url.spec(), "https://example.test/next");
  EXPECT_EQ(client.redirect->new_site_for_cookies.RepresentativeUrl().spec(), "https://example.test/");
  EXPECT_EQ(client.redirect->new_referrer, "https://example.test/");
  ASSERT_TRUE(client.redirect_head && client.redirect_head->headers);
  EXPECT_EQ(client.redirect_head->headers->response_code(), 307);

  ASSERT_TRUE(client.head() && client.head()->headers);
  EXPECT_EQ(client.head()->headers->status_line(), "HTTP/1.1 203 Non-Authoritative Information");
  EXPECT_EQ(client.head()->headers->GetNormalizedHeader("set-cookie"), "a=1, b=2");
  EXPECT_EQ(client.head()->mime_type, "application/json");
  EXPECT_EQ(client.head()->content_length, 11);
  EXPECT_TRUE(client.head()->did_mime_sniff);
  EXPECT_EQ(client.body(), "{\"ok\":true}");
  ASSERT_TRUE(client.completion());
  EXPECT_EQ(client.completion()->error_code, OK);
  EXPECT_EQ(client.completion()->encoded_data_length, 40);
  EXPECT_EQ(client.completion()->decoded_body_length, 11);
}

// A plain test without the fixture, so no thread pool or channel exists. EXPECT_DEATH runs the
// call in a child process and matches the message against its error output. Setting is_trusted
// while leaving process_id at its default is what triggers it.
TEST(NetworkContextDeathTest, ATrustedFactoryNeedsAKnownChild) {
  base::SingleThreadTaskExecutor executor;
  NetworkContext context;
  ipc::PendingRemote<UrlLoaderFactory> factory;
  EXPECT_DEATH(context.CreateUrlLoaderFactory(factory.InitWithNewPipeAndPassReceiver(), {.is_trusted = true}),
               "a trusted URL-loader factory is made only for a known child");
}

}  // namespace
}  // namespace net
