/*
 * Checks that host names are answered from address literals, localhost names, a hosts file and a
 * test map, and that others fail as not resolved. The fixture writes its own hosts file and turns
 * each result into text, so that the tests compare strings. The map and the offline override of
 * NetworkState are set through static calls and outlast a test unless reset.
 */
#include "engine/net/host_resolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_state.h"

namespace net {
namespace {

class HostResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    hosts_ = dir_.GetPath().Append("hosts");
    // Covers tabs and spaces as separators, an alias, comments after an entry, and one name in two
    // cases on an IPv4 and an IPv6 line. The last line has no valid address, so its name must stay
    // unknown.
    ASSERT_TRUE(base::WriteFile(hosts_,
                                "# a comment line\n"
                                "10.1.2.3\tbuild-box build  # trailing comment\n"
                                "fd00::7 Build-Box\n"
                                "not-an-address ghost\n"));
  }
  // The map is not tied to one resolver object, so it is emptied here to keep it from the next
  // test.
  void TearDown() override { HostResolver::SetHostMapForTesting({}); }

  // Returns the addresses without ports, joined by spaces in the order given, or the name of the
  // error. A new resolver is made for each call.
  std::string Resolve(std::string_view host, DnsQueryType type = DnsQueryType::kUnspecified) {
    ResolveHostParameters parameters;
    parameters.dns_query_type = type;
    std::vector<IPEndPoint> addresses;
    const int error = HostResolver(hosts_).Resolve(host, parameters, &addresses);
    if (error != OK) return ErrorToString(error);
    std::string text;
    for (const IPEndPoint& address : addresses) text += (text.empty() ? "" : " ") + address.ToStringWithoutPort();
    return text;
  }

  base::ScopedTempDir dir_;
  base::FilePath hosts_;
};

// build-box collects addresses from both lines, while its alias build stands only on the IPv4
// line. Asking for build with kAAAA therefore fails instead of falling back to 10.1.2.3.
TEST_F(HostResolverTest, AnswersFromTheMachineOnly) {
  const struct {
    const char* host;
    DnsQueryType type;
    const char* answer;
  } cases[] = {
      {"127.0.0.1", DnsQueryType::kUnspecified, "127.0.0.1"},
      {"[::1]", DnsQueryType::kUnspecified, "::1"},
      {"localhost", DnsQueryType::kUnspecified, "127.0.0.1 ::1"},
      {"LOCALHOST.", DnsQueryType::kA, "127.0.0.1"},
      {"app.localhost", DnsQueryType::kAAAA, "::1"},
      {"build-box", DnsQueryType::kUnspecified, "10.1.2.3 fd00::7"},
      {"BUILD", DnsQueryType::kUnspecified, "10.1.2.3"},
      {"build", DnsQueryType::kAAAA, "net::ERR_NAME_NOT_RESOLVED"},
      {"ghost", DnsQueryType::kUnspecified, "net::ERR_NAME_NOT_RESOLVED"},
      {"comment", DnsQueryType::kUnspecified, "net::ERR_NAME_NOT_RESOLVED"},
      {"example.invalid", DnsQueryType::kUnspecified, "net::ERR_NAME_NOT_RESOLVED"},
      {"", DnsQueryType::kUnspecified, "net::ERR_NAME_NOT_RESOLVED"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.host, c.type), c.answer) << c.host;
}

TEST_F(HostResolverTest, TheTestHostMapComesFirst) {
  // localhost is mapped to an address it would not normally have, which proves that the map is
  // asked before the built-in answer.
  HostResolver::SetHostMapForTesting({{"localhost", {"10.0.0.9"}}, {"two.test", {"192.0.2.1", "2001:db8::1"}}});
  EXPECT_EQ(Resolve("localhost"), "10.0.0.9");
  // The map is searched without regard to case, and its addresses are filtered by query type too:
  // the IPv4 one is left out.
  EXPECT_EQ(Resolve("TWO.test", DnsQueryType::kAAAA), "2001:db8::1");
  HostResolver::SetHostMapForTesting({});
  EXPECT_EQ(Resolve("two.test"), "net::ERR_NAME_NOT_RESOLVED");
}

TEST(NetworkStateTest, TheOverrideReplacesTheMachinesAnswer) {
  NetworkState::SetOfflineForTesting(true);
  EXPECT_TRUE(NetworkState::IsOffline());
  NetworkState::SetOfflineForTesting(false);
  EXPECT_FALSE(NetworkState::IsOffline());
  // An empty optional removes the override, so later tests see the machine's own state again.
  NetworkState::SetOfflineForTesting(std::nullopt);
}

}  // namespace
}  // namespace net
