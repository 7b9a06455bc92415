#pragma once

// Encrypts short texts with a key that only the current user can read, for the application to keep secrets on
// disk. The key is 32 random bytes in a key file of its own; the cipher is AES-256-GCM:
//
//   "v11" | nonce (12 bytes) | encrypted text | authentication tag (16 bytes)
//
// with the version tag as additional authenticated data, so that a changed tag fails as any changed byte does.
// Texts that begin with the earlier tag "v10" are read alike (with that tag as their authenticated data).
//
// The key file is made on first use, exclusively and readable by its owner only. A key file that another user
// owns, that others may read or write, or that is not a regular file of exactly one key is refused: the
// component then stays unavailable rather than use (or replace) a key others may know.
//
// One per process, made by the main process once it knows where its data goes; everything on the main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"

namespace os_crypt {

// The first bytes of every cipher text this component makes, and the earlier tag it also reads.
inline constexpr char kVersionTag[] = "v11";
inline constexpr char kEarlierVersionTag[] = "v10";

class OsCrypt {
 public:
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kNonceSize = 12;
  static constexpr size_t kTagSize = 16;
  using Key = std::array<uint8_t, kKeySize>;

  // The key is read (or made) from `key_file` on the first use, not here.
  explicit OsCrypt(base::FilePath key_file);
  OsCrypt(const OsCrypt&) = delete;
  OsCrypt& operator=(const OsCrypt&) = delete;
  ~OsCrypt();

  // True when the key could be read or made, so encryption and decryption can be done.
  bool IsEncryptionAvailable();
  // False when no key is available or the cipher fails.
  bool EncryptString(std::string_view plain_text, std::string* cipher_text);
  // False when no key is available, the cipher text is not one of ours, or it was changed.
  bool DecryptString(std::string_view cipher_text, std::string* plain_text);

  const base::FilePath& key_file() const { return key_file_; }

 private:
  const Key* GetKey();

  const base::FilePath key_file_;
  // Empty until a key was read; a refused or unreadable key file is tried again at the next use, since the user
  // may have mended it.
  std::optional<Key> key_;
};

// Reads the key of `key_file`, making the file with a new key when there is none. Empty when the file is
// refused or cannot be read or made; the reason is logged.
std::optional<OsCrypt::Key> ReadOrCreateKeyFile(const base::FilePath& key_file);

}  // namespace os_crypt
