/*
 * Turns script values into the TLS option records a session takes. The settings converter reads
 * two version names and a cipher list from the object's own keys, passing the list on to the list
 * converter. Each converter fills a local record and moves it to the caller only once every part
 * has converted, so a failure leaves the caller's output as it was.
 */
#include "src/browser/session/api/session_converters.h"

#include <algorithm>
#include <string>

#include "engine/gin/converter.h"

namespace api {

// The table index is the enum value: "tls1.3" is found at index 1 and becomes version 1.
// Reordering the table would silently change what each name means.
std::optional<net::TlsVersion> ParseTlsVersion(std::string_view name) {
  for (size_t i = 0; i < kTlsVersionNames.size(); ++i) {
    if (name == kTlsVersionNames[i]) return static_cast<net::TlsVersion>(i);
  }
  return std::nullopt;
}

}  // namespace api

namespace binding {
namespace {

// The own property `key` of `object`; empty when it has none or it cannot be read.
v8::Local<v8::Value> OwnProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = gin::StringToSymbol(isolate, key);
  if (!object->HasOwnProperty(context, name).FromMaybe(false)) return {};
  v8::Local<v8::Value> value;
  if (!object->Get(context, name).ToLocal(&value)) return {};
  return value;
}

// Reads the version under `key` into `out` when it is a string; false for a string naming no version.
bool ReadVersion(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key, net::TlsVersion* out) {
  v8::Local<v8::Value> value = OwnProperty(isolate, object, key);
  // Only a string can fail here; otherwise `out` keeps the default the caller's record was built
  // with.
  if (value.IsEmpty() || !value->IsString()) return true;
  std::string name;
  if (!Converter<std::string>::FromScript(isolate, value, &name)) return false;
  std::optional<net::TlsVersion> version = api::ParseTlsVersion(name);
  if (!version) return false;
  *out = *version;
  return true;
}

}  // namespace

bool Converter<CipherSuiteList>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, CipherSuiteList* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CipherSuiteList list;
  list.suites.reserve(array->Length());
  // The length is read again on each pass because converting an element can run script, which may
  // resize the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    uint32_t number = 0;
    if (!array->Get(context, i).ToLocal(&element) || !element->Uint32Value(context).To(&number)) return false;
    // 70401 (0x11301) is stored as 4865 (0x1301), and -1 as 0xFFFF.
    list.suites.push_back(static_cast<uint16_t>(number & 0xFFFF));
  }
  *out = std::move(list);
  return true;
}

bool Converter<net::TlsSettings>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, net::TlsSettings* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  net::TlsSettings settings;
  if (!ReadVersion(isolate, object, "lowestVersion", &settings.lowest_version) ||
      !ReadVersion(isolate, object, "highestVersion", &settings.highest_version)) {
    return false;
  }
  v8::Local<v8::Value> suites = OwnProperty(isolate, object, "blockedCipherSuites");
  // An own key holding undefined is not empty, so it fails as a non-array, whereas a version key
  // holding undefined is ignored.
  if (!suites.IsEmpty()) {
    CipherSuiteList list;
    if (!Converter<CipherSuiteList>::FromScript(isolate, suites, &list)) return false;
    settings.blocked_cipher_suites = std::move(list.suites);
    std::sort(settings.blocked_cipher_suites.begin(), settings.blocked_cipher_suites.end());
  }
  *out = std::move(settings);
  return true;
}

}  // namespace binding
