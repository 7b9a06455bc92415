#include "src/browser/test_controls/session_controls.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/net/http_auth_preferences.h"
#include "engine/net/network_context.h"
#include "engine/net/x509_certificate.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/error_raiser.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/permissions/permission_manager.h"
#include "src/browser/session/api/session.h"
#include "src/browser/shutdown_journal.h"

namespace test_controls {
namespace {

// The permission type a handler sees under `name`, or none.
std::optional<content::PermissionType> PermissionTypeNamed(const std::string& name) {
  for (int32_t value = 1; value <= static_cast<int32_t>(content::PermissionType::kMaxValue); ++value) {
    const auto type = static_cast<content::PermissionType>(value);
    if (binding::PermissionTypeName(type) == name) return type;
  }
  return std::nullopt;
}

// The profile of a session object; null, with a TypeError thrown, for anything else. (The controls take the
// object as a plain value: a parameter of the session's class would also find the helper library's binding
// functions by argument-dependent lookup.)
browser::SessionContext* ProfileOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  api::Session* session = nullptr;
  if (!gin::ConvertFromV8(isolate, value, &session) || !session) {
    binding::ErrorRaiser(isolate).ThrowTypeError("not a BrowsingSession");
    return nullptr;
  }
  return session->context();
}

// The profile's permission manager, the page (null for none) and the permission named `name`; null, with a
// TypeError thrown, when one of them is wrong.
browser::PermissionManager* PermissionsOf(v8::Isolate* isolate, v8::Local<v8::Value> session,
                                          v8::Local<v8::Value> page_value, const std::string& name,
                                          content::WebContents** page, content::PermissionType* type) {
  browser::SessionContext* profile = ProfileOf(isolate, session);
  if (!profile) return nullptr;
  *page = nullptr;
  if (!page_value->IsNull() && !binding::ConvertFromScript(isolate, page_value, page)) {
    binding::ErrorRaiser(isolate).ThrowTypeError("not a page");
    return nullptr;
  }
  std::optional<content::PermissionType> named = PermissionTypeNamed(name);
  if (!named) {
    binding::ErrorRaiser(isolate).ThrowTypeError("no permission of that name");
    return nullptr;
  }
  *type = *named;
  return profile->GetPermissionManager();
}

// The details a control hands on: an object's members, else none.
base::Value::Dict DetailsOf(base::Value details) {
  return details.is_dict() ? std::move(details).TakeDict() : base::Value::Dict();
}

// askPermission(session, page, permission, details): a promise of "granted" or "denied", as the reply gave it;
// asked for the page's main frame, or for no frame when the page is null.
v8::Local<v8::Value> AskPermission(v8::Isolate* isolate, v8::Local<v8::Value> session, v8::Local<v8::Value> page_value,
                                   std::string permission, base::Value details) {
  content::WebContents* page;
  content::PermissionType type;
  browser::PermissionManager* permissions = PermissionsOf(isolate, session, page_value, permission, &page, &type);
  if (!permissions) return {};
  binding::Promise<std::string> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  permissions->AskWithDetails(
      type, page ? page->GetPrimaryMainFrame() : nullptr, page ? page->GetLastCommittedURL() : net::Url(),
      /*user_gesture=*/false, DetailsOf(std::move(details)),
      base::BindOnce(
          [](binding::Promise<std::string> promise, content::PermissionStatus status) {
            promise.Resolve(status == content::PermissionStatus::kGranted ? "granted" : "denied");
          },
          std::move(promise)));
  return handle;
}

// checkPermission(session, page, permission, origin, details): the handler's boolean, for the page's main frame
// or for no frame.
bool CheckPermission(v8::Isolate* isolate, v8::Local<v8::Value> session, v8::Local<v8::Value> page_value,
                     std::string permission, net::Url origin, base::Value details) {
  content::WebContents* page;
  content::PermissionType type;
  browser::PermissionManager* permissions = PermissionsOf(isolate, session, page_value, permission, &page, &type);
  return permissions && permissions->QueryWithDetails(type, page ? page->GetPrimaryMainFrame() : nullptr, origin,
                                                      DetailsOf(std::move(details)));
}

bool AskDeviceGrant(v8::Isolate* isolate, v8::Local<v8::Value> session, base::Value::Dict details) {
  browser::SessionContext* profile = ProfileOf(isolate, session);
  return profile && profile->GetPermissionManager()->CheckDevicePermission(details);
}

std::vector<int32_t> FilterUsbClasses(v8::Isolate* isolate, v8::Local<v8::Value> session, base::Value::Dict details) {
  std::vector<int32_t> codes;
  browser::SessionContext* profile = ProfileOf(isolate, session);
  if (!profile) return codes;
  for (uint8_t code : profile->GetPermissionManager()->GetUnprotectedUsbClasses(details)) codes.push_back(code);
  return codes;
}

// askPairing(session, details): a promise of the reply's dictionary.
v8::Local<v8::Value> AskPairing(v8::Isolate* isolate, v8::Local<v8::Value> session, base::Value::Dict details) {
  browser::SessionContext* profile = ProfileOf(isolate, session);
  if (!profile) return {};
  binding::Promise<base::Value::Dict> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  profile->GetPermissionManager()->RequestBluetoothPairing(
      details, base::BindOnce([](binding::Promise<base::Value::Dict> promise,
                                 base::Value::Dict response) { promise.Resolve(response); },
                              std::move(promise)));
  return handle;
}

// checkCertificate(session, host, pem): the profile's network context verifies the chain as a handshake
// would and asks its client; a promise of the code the connection would go on with.
v8::Local<v8::Value> CheckCertificate(v8::Isolate* isolate, v8::Local<v8::Value> session, std::string host,
                                      std::string pem) {
  browser::SessionContext* profile = ProfileOf(isolate, session);
  if (!profile) return {};
  std::vector<scoped_refptr<net::X509Certificate>> chain = net::X509Certificate::CreateCertificateListFromPem(pem);
  net::NetworkContext* network_context = profile->GetNetworkContext();
  if (chain.empty() || !network_context) {
    binding::ErrorRaiser(isolate).ThrowTypeError("no certificate in that text");
    return {};
  }
  std::vector<scoped_refptr<net::X509Certificate>> intermediates(chain.begin() + 1, chain.end());
  scoped_refptr<net::X509Certificate> certificate =
      net::X509Certificate::CreateWithIntermediates(*chain.front(), std::move(intermediates));
  binding::Promise<int32_t> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  network_context->VerifyServerCertificate(
      certificate, std::move(host),
      base::BindOnce([](binding::Promise<int32_t> promise, int error) { promise.Resolve(error); }, std::move(promise)));
  return handle;
}

// networkContextRecord(session): what the profile's network context was told.
v8::Local<v8::Value> NetworkContextRecord(v8::Isolate* isolate, v8::Local<v8::Value> session) {
  browser::SessionContext* profile = ProfileOf(isolate, session);
  net::NetworkContext* network_context = profile ? profile->GetNetworkContext() : nullptr;
  if (!network_context) return v8::Null(isolate);
  const net::NetworkContextRecord record = network_context->GetRecord();
  base::Value::Dict result;
  result.Set("userAgent", record.user_agent);
  result.Set("acceptLanguage", record.accept_language);
  if (record.tls_settings) {
    base::Value::Dict tls;
    tls.Set("lowestVersion", static_cast<int>(record.tls_settings->lowest_version));
    tls.Set("highestVersion", static_cast<int>(record.tls_settings->highest_version));
    base::Value::List suites;
    for (uint16_t suite : record.tls_settings->blocked_cipher_suites) suites.Append(static_cast<int>(suite));
    tls.Set("blockedCipherSuites", std::move(suites));
    result.Set("tls", std::move(tls));
  } else {
    result.Set("tls", base::Value());
  }
  result.Set("hasCertificateClient", record.has_certificate_verifier_client);
  result.Set("cacheEnabled", record.http_cache_enabled);
  result.Set("cacheLimit", record.http_cache_limit);
  base::Value::Dict throttling;
  throttling.Set("offline", record.throttling.offline);
  throttling.Set("latencyMicroseconds", static_cast<double>(record.throttling.latency.InMicroseconds()));
  throttling.Set("downloadThroughput", record.throttling.download_throughput);
  throttling.Set("uploadThroughput", record.throttling.upload_throughput);
  result.Set("throttling", std::move(throttling));
  const net::HttpAuthPreferences auth = net::GetHttpAuthPreferences();
  base::Value::Dict auth_servers;
  auth_servers.Set("serverAllowlist", auth.server_allowlist);
  auth_servers.Set("enableNegotiatePort", auth.enable_negotiate_port);
  auth_servers.Set("ntlmV2Enabled", auth.ntlm_v2_enabled);
  result.Set("authServers", std::move(auth_servers));
  base::Value::List preconnects;
  for (const net::PreconnectRecord& preconnect : record.preconnects) {
    base::Value::Dict entry;
    entry.Set("url", preconnect.url.spec());
    entry.Set("socketCount", preconnect.socket_count);
    preconnects.Append(std::move(entry));
  }
  result.Set("preconnects", std::move(preconnects));
  return binding::ConvertToScript(isolate, result);
}

// journalShutdown(path): each shutdown step is appended to the file as it happens, one line each.
void JournalShutdown(base::FilePath path) { browser::ShutdownJournal::Start(std::move(path)); }

}  // namespace

void AddSessionControls(binding::ModuleExports& members) {
  members.SetMethod("askPermission", &AskPermission)
      .SetMethod("checkPermission", &CheckPermission)
      .SetMethod("askDeviceGrant", &AskDeviceGrant)
      .SetMethod("filterUsbClasses", &FilterUsbClasses)
      .SetMethod("askPairing", &AskPairing)
      .SetMethod("checkCertificate", &CheckCertificate)
      .SetMethod("networkContextRecord", &NetworkContextRecord)
      .SetMethod("journalShutdown", &JournalShutdown);
}

}  // namespace test_controls
