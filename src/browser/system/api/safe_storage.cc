/*
 * Encrypts and decrypts short texts for scripts through the process's encryption component. The
 * exported functions look up the component and the application's ready flag afresh on each call,
 * then pass both to the variants that do the checking and throwing. Every failure throws on the
 * isolate and returns an empty result at once.
 */
#include "src/browser/system/api/safe_storage.h"

#include <node_buffer.h>

#include <string_view>

#include "engine/base/logging.h"
#include "engine/os_crypt/os_crypt.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"

namespace api {

namespace {

// The component is the root object's; a script environment without one (a test's) has none available.
os_crypt::OsCrypt* ProcessOsCrypt() {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  return process_object ? process_object->os_crypt() : nullptr;
}

// Also false without a root object, so a missing component is then reported as "not ready" rather
// than as unavailable.
bool ApplicationReady() {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  return process_object && process_object->application()->IsReady();
}

bool Available(os_crypt::OsCrypt* component) { return component && component->IsEncryptionAvailable(); }

std::string DecryptString(v8::Isolate* isolate, v8::Local<v8::Value> cipher_text) {
  return DecryptStringWith(isolate, ProcessOsCrypt(), ApplicationReady(), cipher_text);
}

v8::Local<v8::Value> EncryptString(v8::Isolate* isolate, const std::string& plain_text) {
  return EncryptStringWith(isolate, ProcessOsCrypt(), ApplicationReady(), plain_text);
}

bool IsEncryptionAvailable() { return Available(ProcessOsCrypt()); }

// There is no plain-text mode here: the flag is accepted and ignored.
void SetUsePlainTextEncryption(bool /*use_plain_text*/) {}

}  // namespace

std::string DecryptStringWith(v8::Isolate* isolate, os_crypt::OsCrypt* component, bool application_ready,
                              v8::Local<v8::Value> cipher_text) {
  binding::ErrorRaiser errors(isolate);
  // The ready flag only picks the message. An available component is used even when the
  // application is not ready yet.
  if (!Available(component)) {
    errors.ThrowError(application_ready ? kDecryptionUnavailableError : kSafeStorageNotReadyError);
    return std::string();
  }
  // This has to come before the bytes are read, because Data and Length require a buffer.
  if (!node::Buffer::HasInstance(cipher_text)) {
    errors.ThrowError(kDecryptArgumentNotBufferError);
    return std::string();
  }
  // The view borrows the buffer's memory without copying it, so it holds only while the buffer
  // does.
  const std::string_view bytes(node::Buffer::Data(cipher_text), node::Buffer::Length(cipher_text));
  // An empty buffer decrypts to an empty text without an error; the prefix test below would
  // otherwise reject it.
  if (bytes.empty()) return std::string();
  // Bytes beginning "v10" or "v11" go on to the component with the prefix still in place, while
  // "v1" or "abc" throws here.
  if (!bytes.starts_with(kCipherTextVersion10) && !bytes.starts_with(kCipherTextVersion11)) {
    errors.ThrowError(kCipherTextNotEncryptedError);
    return std::string();
  }
  std::string plain_text;
  if (!component->DecryptString(bytes, &plain_text)) {
    errors.ThrowError(kDecryptFailedError);
    return std::string();
  }
  return plain_text;
}

v8::Local<v8::Value> EncryptStringWith(v8::Isolate* isolate, os_crypt::OsCrypt* component, bool application_ready,
                                       const std::string& plain_text) {
  binding::ErrorRaiser errors(isolate);
  if (!Available(component)) {
    errors.ThrowError(application_ready ? kEncryptionUnavailableError : kSafeStorageNotReadyError);
    return v8::Local<v8::Value>();
  }
  std::string cipher_text;
  if (!component->EncryptString(plain_text, &cipher_text)) {
    errors.ThrowError(kEncryptFailedError);
    return v8::Local<v8::Value>();
  }
  v8::Local<v8::Object> buffer;
  // Copy gives the buffer its own bytes, so the local string can be destroyed on return. A failed
  // allocation ends the process instead of throwing.
  CHECK(node::Buffer::Copy(isolate, cipher_text.data(), cipher_text.size()).ToLocal(&buffer))
      << "no buffer for the cipher text";
  return buffer;
}

void InitializeSafeStorageModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod(kDecryptStringExport, &DecryptString)
      .SetMethod(kEncryptStringExport, &EncryptString)
      .SetMethod(kIsEncryptionAvailableExport, &IsEncryptionAvailable)
      .SetMethod(kSetUsePlainTextEncryptionExport, &SetUsePlainTextEncryption);
}

}  // namespace api
