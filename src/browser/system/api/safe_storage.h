#pragma once

// The safe-storage module: short texts encrypted with the key of the process's encryption component
// (os_crypt::OsCrypt), for the application to keep secrets on disk. Four functions, no state: availability is
// asked again at every call, so a call that fails before the component exists may succeed later.

#include <v8.h>

#include <string>

namespace os_crypt {
class OsCrypt;
}

namespace api {

// Export names.
inline constexpr char kDecryptStringExport[] = "decryptString";
inline constexpr char kEncryptStringExport[] = "encryptString";
inline constexpr char kIsEncryptionAvailableExport[] = "isEncryptionAvailable";
inline constexpr char kSetUsePlainTextEncryptionExport[] = "setUsePlainTextEncryption";

// Errors.
inline constexpr char kSafeStorageNotReadyError[] = "safeStorage cannot be used before app is ready";
inline constexpr char kDecryptionUnavailableError[] =
    "Error while decrypting the ciphertext provided to safeStorage.decryptString. Decryption is not available.";
inline constexpr char kEncryptionUnavailableError[] =
    "Error while encrypting the text provided to safeStorage.encryptString. Encryption is not available.";
inline constexpr char kDecryptArgumentNotBufferError[] =
    "First argument of safeStorage.decryptString must be a buffer.";
inline constexpr char kCipherTextNotEncryptedError[] =
    "Error while decrypting the ciphertext provided to safeStorage.decryptString. Ciphertext does not appear to be "
    "encrypted.";
inline constexpr char kDecryptFailedError[] =
    "Error while decrypting the ciphertext provided to safeStorage.decryptString.";
inline constexpr char kEncryptFailedError[] = "Error while encrypting the text provided to safeStorage.encryptString.";

// The cipher-text beginnings decryption accepts.
inline constexpr char kCipherTextVersion10[] = "v10";
inline constexpr char kCipherTextVersion11[] = "v11";

// The module's functions, on the component they are handed (null: not available) and the application's ready
// flag. Each throws its Error on the isolate and then answers an empty text (decrypt) or nothing (encrypt).
std::string DecryptStringWith(v8::Isolate* isolate, os_crypt::OsCrypt* component, bool application_ready,
                              v8::Local<v8::Value> cipher_text);
v8::Local<v8::Value> EncryptStringWith(v8::Isolate* isolate, os_crypt::OsCrypt* component, bool application_ready,
                                       const std::string& plain_text);

}  // namespace api
