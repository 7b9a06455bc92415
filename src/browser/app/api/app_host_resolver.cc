// The app object's host-resolver settings: the built-in resolver, secure DNS and its servers, checked key by
// key and handed to the network service as its stub-resolver configuration.

#include <array>
#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/net/stub_resolver_config.h"
#include "src/binding/dictionary.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/browser_application.h"

namespace api {

namespace {

// These four keys are all that is read from the options; another key in the object goes unnoticed
// and raises no error.
constexpr char kBuiltInResolverOption[] = "enableBuiltInResolver";
constexpr char kSecureDnsModeOption[] = "secureDnsMode";
constexpr char kSecureDnsServersOption[] = "secureDnsServers";
constexpr char kAdditionalQueryTypesOption[] = "enableAdditionalDnsQueryTypes";

constexpr char kNotReadyError[] = "configureHostResolver() can only be called after app is ready.";
constexpr char kBuiltInResolverError[] = "enableBuiltInResolver must be a boolean";
constexpr char kSecureDnsModeError[] = "secureDnsMode must be one of: off, automatic, secure";
constexpr char kSecureDnsServersError[] = "secureDnsServers must be an array of strings";
constexpr char kAdditionalQueryTypesError[] = "enableAdditionalDnsQueryTypes must be a boolean";
constexpr char kInvalidTemplatePrefix[] = "Not a valid DoH template: ";

constexpr std::array<binding::EnumNameEntry, 3> kSecureDnsModes{
    {binding::EnumName("automatic", static_cast<int>(net::SecureDnsMode::kAutomatic)),
     binding::EnumName("off", static_cast<int>(net::SecureDnsMode::kOff)),
     binding::EnumName("secure", static_cast<int>(net::SecureDnsMode::kSecure))}};
// An entry added out of byte order stops the build here. The order goes by the script name and not
// by the enum value: "automatic", "off", "secure".
static_assert(binding::IsSortedByName(kSecureDnsModes));

}  // namespace

// static
void App::ConfigureHostResolver(binding::ErrorRaiser errors, binding::Dictionary options) {
  // Readiness is tested before the options are looked at, so a call made too early gets the
  // not-ready error even when its options are wrong too.
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  if (!application || !application->IsReady()) return errors.ThrowError(kNotReadyError);
  v8::Isolate* isolate = errors.isolate();

  // Each call starts from these defaults and not from the configuration in force, so a key left
  // out goes back to its default. A call with secureDnsMode "secure" followed by a call with an
  // empty object leaves secure DNS off.
  net::StubResolverConfig config;
  config.insecure_stub_resolver_enabled = base::FeatureList::IsEnabled(net::kAsyncDnsFeature);
  config.secure_dns_mode = net::SecureDnsMode::kOff;
  config.additional_dns_types_enabled = true;

  v8::Local<v8::Value> value;
  // The conversion runs only when the key was found, so a missing key keeps the default while a
  // present value of the wrong type ends the call. The value is written straight into the local
  // config, which is simply dropped on an error.
  if (options.Get(kBuiltInResolverOption, &value) &&
      !binding::ConvertFromScript(isolate, value, &config.insecure_stub_resolver_enabled)) {
    return errors.ThrowTypeError(kBuiltInResolverError);
  }
  if (options.Get(kSecureDnsModeOption, &value) &&
      !binding::LookupEnumByName(isolate, value, kSecureDnsModes, &config.secure_dns_mode)) {
    return errors.ThrowTypeError(kSecureDnsModeError);
  }
  // The servers are gathered in a list of their own and moved into the config once every template
  // has parsed. The first template that fails ends the call with its text in the message, and the
  // order of the script's array is kept.
  if (options.Get(kSecureDnsServersOption, &value)) {
    std::vector<std::string> templates;
    if (!binding::ConvertFromScript(isolate, value, &templates)) return errors.ThrowTypeError(kSecureDnsServersError);
    std::vector<net::DohServer> servers;
    for (const std::string& server_template : templates) {
      std::optional<net::DohServer> server = net::ParseDohServerTemplate(server_template);
      if (!server) return errors.ThrowTypeError(kInvalidTemplatePrefix + server_template);
      servers.push_back(std::move(*server));
    }
    config.doh_servers = std::move(servers);
  }
  if (options.Get(kAdditionalQueryTypesOption, &value) &&
      !binding::ConvertFromScript(isolate, value, &config.additional_dns_types_enabled)) {
    return errors.ThrowTypeError(kAdditionalQueryTypesError);
  }
  // This is the only line with an effect outside the function. It is reached after every check has
  // passed, so a call that throws leaves the resolver's configuration as it was.
  net::SetStubResolverConfig(config);
}

}  // namespace api
