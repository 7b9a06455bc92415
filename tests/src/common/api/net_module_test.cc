/*
 * Drives the functions of the net module from JavaScript, with a new exports object published as
 * the global `net` for each test. Header checks, the online state and file URL conversion answer
 * inside the call, so a test just compares the result. Host resolution answers through a promise,
 * so those tests need a task executor on the thread and must run both its loop and the script
 * engine's pending tasks before they read the outcome. The offline state and the host map are
 * static overrides that outlive a test, which is why TearDown clears them.
 */
#include "src/common/api/net_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/net/host_resolver.h"
#include "engine/net/network_state.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class NetModuleTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so without this check the lines
    // below would go on to use an isolate and a context that may not be there.
    if (HasFatalFailure()) return;
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeNetModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("net", exports);
  }
  void TearDown() override {
    // nullopt takes the override away; false would instead keep forcing the online answer on later
    // tests of this process.
    net::NetworkState::SetOfflineForTesting(std::nullopt);
    net::HostResolver::SetHostMapForTesting({});
    BindingTest::TearDown();
  }
};

TEST_F(NetModuleTest, HeaderTestsFollowTheFieldGrammar) {
  const struct {
    const char* call;
    bool answer;
  } cases[] = {
      {"net.isValidHeaderName('X-Custom_1')", true},  {"net.isValidHeaderName('Bad Name')", false},
      {"net.isValidHeaderName('')", false},           {"net.isValidHeaderName('a:b')", false},
      {"net.isValidHeaderValue('')", true},           {"net.isValidHeaderValue('a\\tb')", true},
      {"net.isValidHeaderValue(' padded')", false},   {"net.isValidHeaderValue('a\\r\\nB: c')", false},
      {"net.isValidHeaderValue('caf\\u00e9')", true},  // obs-text once the string is UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(RunToBool(c.call), c.answer) << c.call;
  // A number is not turned into a string and judged: it throws, where a malformed string merely
  // answers false.
  EXPECT_NE(RunExpectingException("net.isValidHeaderName(1)").find("TypeError"), std::string::npos);
}

TEST_F(NetModuleTest, OnlineStateAndFilePaths) {
  net::NetworkState::SetOfflineForTesting(true);
  EXPECT_FALSE(RunToBool("net.isOnline()"));
  net::NetworkState::SetOfflineForTesting(false);
  EXPECT_TRUE(RunToBool("net.isOnline()"));
  EXPECT_EQ(RunToString("net.fileURLToFilePath('file:///tmp/a%20b.txt')"), "/tmp/a b.txt");
  // The host `localhost` means this machine and is dropped from the path, while the host `server`
  // below is refused.
  EXPECT_EQ(RunToString("net.fileURLToFilePath('file://localhost/etc/hosts')"), "/etc/hosts");
  for (const char* url : {"'http://example.com/a'", "'file://server/share/a'"}) {
    EXPECT_EQ(RunExpectingException(std::string("net.fileURLToFilePath(") + url + ")"),
              "Error: Failed to convert URL to file path")
        << url;
  }
}

TEST_F(NetModuleTest, ResolutionSettlesWithEndpointsOrTheErrorName) {
  base::SingleThreadTaskExecutor executor;
  base::ThreadPoolInstance::Create("NetModuleTest");
  base::ThreadPoolInstance::Get()->Start({2});
  // The name has one address of each family, so the AAAA query must return the second and leave
  // out 192.0.2.1.
  net::HostResolver::SetHostMapForTesting({{"two.test", {"192.0.2.1", "2001:db8::1"}}});
  Run("globalThis.outcome = {};"
      "const record = (name, p) => p.then((r) => { outcome[name] = JSON.stringify(r); },"
      "  (e) => { outcome[name] = `${e.constructor.name}: ${e.message}`; });"
      "record('localhost', net.resolveHost('localhost'));"
      "record('two', net.resolveHost('two.test', {queryType: 'AAAA'}));"
      "record('number', net.resolveHost('127.0.0.1', 42));"
      "record('unknown', net.resolveHost('no-such-host.invalid'));");
  // Lookups may finish on pool threads, so one idle run is not enough. At most 200 rounds of 5 ms
  // bound the wait to about a second of sleeping; RunPendingTasks lets the promise handlers fill
  // `outcome`.
  for (int i = 0; i < 200 && RunToString("Object.keys(outcome).length") != "4"; ++i) {
    base::RunLoop().RunUntilIdle();
    RunPendingTasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(RunToString("outcome.localhost"),
            R"({"endpoints":[{"address":"127.0.0.1","family":"ipv4"},{"address":"::1","family":"ipv6"}]})");
  EXPECT_EQ(RunToString("outcome.two"), R"({"endpoints":[{"address":"2001:db8::1","family":"ipv6"}]})");
  // The 42 in place of the options is ignored, and a literal address resolves to itself alone.
  EXPECT_EQ(RunToString("outcome.number"), R"({"endpoints":[{"address":"127.0.0.1","family":"ipv4"}]})");
  EXPECT_EQ(RunToString("outcome.unknown"), "Error: net::ERR_NAME_NOT_RESOLVED");
  EXPECT_NE(RunExpectingException("net.resolveHost()").find("TypeError"), std::string::npos);
  // The pool is global to the process, and the test below counts on there being none.
  base::ThreadPoolInstance::Destroy();
}

TEST_F(NetModuleTest, AProcessWithoutAWorkerPoolRejectsLater) {
  base::SingleThreadTaskExecutor executor;
  Run("globalThis.failure = '';"
      "net.resolveHost('localhost').then(() => { failure = 'resolved'; }, (e) => { failure = e.message; });");
  // `failure` still has its initial value, so neither handler has run yet.
  EXPECT_EQ(RunToString("failure"), "") << "the answer never comes inside the call";
  base::RunLoop().RunUntilIdle();
  RunPendingTasks();
  EXPECT_EQ(RunToString("failure"), "net::ERR_FAILED");
}

}  // namespace
}  // namespace api
