// The session's option records from script values: TLS settings with their version names and cipher suites,
// and the lists of preload paths.

#include "src/browser/session/api/session_converters.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/binding/file_path_converter.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using SessionConvertersTest = testing_support::BindingTest;

// Script snippets are run in the fixture's isolate and their results handed to the converters,
// which fill a native record or list and return false to refuse. The TLS test walks a table of
// snippets with the record each should give; the path test checks one accepted list and then three
// refused values.
TEST_F(SessionConvertersTest, TlsSettingsTakeKnownVersionsAndSortTheLowBitsOfTheSuites) {
  v8::HandleScope scope(isolate());
  struct Case {
    const char* script;
    bool converts;
    net::TlsVersion lowest;
    net::TlsVersion highest;
    // Suites are cut to 16 bits and put in ascending order: from [0x1301F, 5, 0xC02F], the first
    // becomes 0x301F and 5 moves ahead of it.
    std::vector<uint16_t> suites;
  } cases[] = {
      {"({})", true, net::TlsVersion::kTls12, net::TlsVersion::kTls13, {}},
      {"({lowestVersion: 'tls1.3', highestVersion: 'tls1.3'})",
       true,
       net::TlsVersion::kTls13,
       net::TlsVersion::kTls13,
       {}},
      {"({blockedCipherSuites: [0x1301F, 5, 0xC02F]})",
       true,
       net::TlsVersion::kTls12,
       net::TlsVersion::kTls13,
       {5, 0x301F, 0xC02F}},
      // A key holding something other than a string keeps the default.
      {"({lowestVersion: 3})", true, net::TlsVersion::kTls12, net::TlsVersion::kTls13, {}},
      // Inherited keys are not read.
      {"Object.create({lowestVersion: 'tls9'})", true, net::TlsVersion::kTls12, net::TlsVersion::kTls13, {}},
      {"({highestVersion: 'tls9'})", false},
      {"({lowestVersion: 'TLS1.2'})", false},
      {"({lowestVersion: ''})", false},
      {"({blockedCipherSuites: 5})", false},
      {"({blockedCipherSuites: [Symbol()]})", false},
      {"7", false},
      {"null", false},
  };
  for (const Case& c : cases) {
    net::TlsSettings settings;
    // Starts with a suite that no row expects, so rows without blockedCipherSuites also show that
    // a conversion replaces the old list with an empty one.
    settings.blocked_cipher_suites = {1};
    const bool converted =
        binding::Converter<net::TlsSettings>::FromScript(isolate(), Run(c.script).ToLocalChecked(), &settings);
    EXPECT_EQ(converted, c.converts) << c.script;
    // Refused rows list no versions or suites, so their remaining fields are only zero-initialized
    // and must not be compared. A wrong outcome has already been reported above.
    if (!converted || !c.converts) continue;
    EXPECT_EQ(settings.lowest_version, c.lowest) << c.script;
    EXPECT_EQ(settings.highest_version, c.highest) << c.script;
    EXPECT_EQ(settings.blocked_cipher_suites, c.suites) << c.script;
  }
}

TEST_F(SessionConvertersTest, APathListTakesNullAsAnEmptyPathAndRefusesOtherValues) {
  v8::HandleScope scope(isolate());
  std::vector<base::FilePath> paths;
  ASSERT_TRUE(binding::Converter<binding::FilePathList>::FromScript(isolate(), Run("[null, '/a', '']").ToLocalChecked(),
                                                                    &paths));
  // Null and '' both become an empty path and keep their place, so three elements give three
  // paths.
  EXPECT_EQ(paths, (std::vector<base::FilePath>{base::FilePath(), base::FilePath("/a"), base::FilePath()}));
  // Null is accepted as an element but not in place of the list, a bare string is not taken as a
  // list of one, and a single number refuses the whole list.
  for (const char* refused : {"[1]", "null", "'/a'"}) {
    EXPECT_FALSE(
        binding::Converter<binding::FilePathList>::FromScript(isolate(), Run(refused).ToLocalChecked(), &paths))
        << refused;
  }
}

}  // namespace
}  // namespace api
