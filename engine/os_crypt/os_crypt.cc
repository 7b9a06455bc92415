/*
 * Turns short texts into authenticated cipher texts and back, under one key loaded lazily through
 * GetKey. Creating the key file is separate from reading it: creation runs when the file was
 * missing, and the key is then taken from a second read, so that a new file passes the same checks
 * as an old one. Both cipher directions build their result in a local string and hand it over as
 * the last step, so a failed call leaves the caller's output untouched.
 */
#include "engine/os_crypt/os_crypt.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/rand_util.h"
#include "engine/base/task/scoped_allow_blocking.h"

namespace os_crypt {

namespace {

// The subtraction drops the terminating NUL, so "v11" counts as 3. DecryptString uses this length
// for the earlier tag too: the two tags must stay equally long.
constexpr size_t kVersionTagSize = sizeof(kVersionTag) - 1;
// Bytes a cipher text has beyond its plain text: 3 + 12 + 16 = 31.
constexpr size_t kOverhead = kVersionTagSize + OsCrypt::kNonceSize + OsCrypt::kTagSize;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewCipherContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

// Closes a descriptor on every way out of a function. It may hold the negative result of a failed
// open; copying is deleted because two owners would close the same number twice.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads an existing key file; `missing` tells a file that is not there from one that is refused.
std::optional<OsCrypt::Key> ReadKeyFile(const base::FilePath& key_file, bool* missing) {
  *missing = false;
  // No link is followed: the file itself must be the user's.
  ScopedFd fd(open(key_file.value().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      *missing = true;
    } else {
      PLOG(WARNING) << "the key file " << key_file.value() << " cannot be opened";
    }
    return std::nullopt;
  }
  struct stat info;
  // Examining the open descriptor, not the name, ties the checks below to the very file that is
  // read, even if the name passes to another file meanwhile.
  if (fstat(fd.get(), &info) != 0) {
    PLOG(WARNING) << "the key file " << key_file.value() << " cannot be examined";
    return std::nullopt;
  }
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; such a file
  // is then turned away here.
  if (!S_ISREG(info.st_mode)) {
    LOG(WARNING) << "the key file " << key_file.value() << " is not a regular file; it is not used";
    return std::nullopt;
  }
  if (info.st_uid != geteuid()) {
    LOG(WARNING) << "the key file " << key_file.value() << " belongs to another user; it is not used";
    return std::nullopt;
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    LOG(WARNING) << "others may read or change the key file " << key_file.value() << "; it is not used";
    return std::nullopt;
  }
  if (info.st_size != static_cast<off_t>(OsCrypt::kKeySize)) {
    LOG(WARNING) << "the key file " << key_file.value() << " does not hold one key; it is not used";
    return std::nullopt;
  }
  OsCrypt::Key key;
  size_t done = 0;
  while (done < key.size()) {
    const ssize_t count = read(fd.get(), key.data() + done, key.size() - done);
    if (count < 0 && errno == EINTR) continue;
    // Short reads are continued from `done`. Zero means the file ended early, having shrunk since
    // its size was checked; a partial key is not returned.
    if (count <= 0) {
      PLOG(WARNING) << "the key file " << key_file.value() << " cannot be read";
      return std::nullopt;
    }
    done += static_cast<size_t>(count);
  }
  return key;
}

// Makes the key file with a new key; false when a file of that name appeared meanwhile (or on a failure).
bool CreateKeyFile(const base::FilePath& key_file, bool* exists) {
  *exists = false;
  // The user-data directory of a first start may not be there yet.
  base::CreateDirectory(key_file.DirName());
  // O_EXCL: a file someone else made first is never written through; 0600 whatever the umask leaves.
  ScopedFd fd(open(key_file.value().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      *exists = true;
    } else {
      PLOG(WARNING) << "the key file " << key_file.value() << " cannot be made";
    }
    return false;
  }
  OsCrypt::Key key;
  base::RandBytes(key);
  size_t done = 0;
  bool written = true;
  while (done < key.size()) {
    const ssize_t count = write(fd.get(), key.data() + done, key.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      written = false;
      break;
    }
    done += static_cast<size_t>(count);
  }
  std::memset(key.data(), 0, key.size());
  // The contents must reach the disk before the key is used: texts encrypted under a key lost in a
  // power failure could not be decrypted again.
  if (!written || fsync(fd.get()) != 0) {
    PLOG(WARNING) << "the key file " << key_file.value() << " cannot be written";
    // A half-written key would be refused for ever; the next use makes a new one.
    unlink(key_file.value().c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<OsCrypt::Key> ReadOrCreateKeyFile(const base::FilePath& key_file) {
  bool missing = false;
  std::optional<OsCrypt::Key> key = ReadKeyFile(key_file, &missing);
  if (key || !missing) return key;
  bool exists = false;
  // Losing the race is no failure: CreateKeyFile returns false but sets `exists`, and the winner's
  // file is read below. While the winner is still writing, the size check refuses it and the next
  // use tries again.
  if (!CreateKeyFile(key_file, &exists) && !exists) return std::nullopt;
  // Read back what is on disk, ours or the one that won the race, with the same checks.
  return ReadKeyFile(key_file, &missing);
}

OsCrypt::OsCrypt(base::FilePath key_file) : key_file_(std::move(key_file)) {}

OsCrypt::~OsCrypt() {
  if (key_) std::memset(key_->data(), 0, key_->size());
}

// The pointer leads into key_, which is not replaced once set, so it stays good as long as this
// object lives.
const OsCrypt::Key* OsCrypt::GetKey() {
  if (!key_) {
    // One small file, read once per run (or made on the first): not worth a trip to the thread pool.
    base::ScopedAllowBlocking allow_blocking;
    key_ = ReadOrCreateKeyFile(key_file_);
  }
  return key_ ? &*key_ : nullptr;
}

bool OsCrypt::IsEncryptionAvailable() { return GetKey() != nullptr; }

bool OsCrypt::EncryptString(std::string_view plain_text, std::string* cipher_text) {
  const Key* key = GetKey();
  if (!key) return false;
  // A 5-byte text gives 36 bytes: version tag at 0, nonce at 3, encrypted text at 15,
  // authentication tag at 20.
  std::string result(kOverhead + plain_text.size(), '\0');
  auto* out = reinterpret_cast<uint8_t*>(result.data());
  std::memcpy(out, kVersionTag, kVersionTagSize);
  uint8_t* nonce = out + kVersionTagSize;
  // GCM loses its protection when a nonce repeats under one key, so every call draws a new random
  // one.
  base::RandBytes(nonce, kNonceSize);
  uint8_t* body = nonce + kNonceSize;
  uint8_t* tag = body + plain_text.size();

  CipherContext context = NewCipherContext();
  int length = 0;
  // The order matters: first the cipher, then the nonce length, then key and nonce, since the
  // nonce is read at that length. The null output pointer makes the update take the version tag as
  // authenticated data, producing no bytes.
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key->data(), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, out, kVersionTagSize) != 1) {
    return false;
  }
  if (!plain_text.empty() &&
      EVP_EncryptUpdate(context.get(), body, &length, reinterpret_cast<const uint8_t*>(plain_text.data()),
                        static_cast<int>(plain_text.size())) != 1) {
    return false;
  }
  // In GCM the final step writes no bytes, so the tag's place stays free for the tag, which can be
  // fetched only afterwards.
  if (EVP_EncryptFinal_ex(context.get(), body + plain_text.size(), &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1) {
    return false;
  }
  *cipher_text = std::move(result);
  return true;
}

bool OsCrypt::DecryptString(std::string_view cipher_text, std::string* plain_text) {
  const Key* key = GetKey();
  if (!key) return false;
  // Without this the subtraction for `body_size` would wrap around. Exactly 31 bytes passes and
  // stands for an empty text.
  if (cipher_text.size() < kOverhead) return false;
  const std::string_view version_tag = cipher_text.substr(0, kVersionTagSize);
  if (version_tag != kVersionTag && version_tag != kEarlierVersionTag) return false;
  const auto* in = reinterpret_cast<const uint8_t*>(cipher_text.data());
  const uint8_t* nonce = in + kVersionTagSize;
  const uint8_t* body = nonce + kNonceSize;
  const size_t body_size = cipher_text.size() - kOverhead;
  const uint8_t* tag = body + body_size;

  std::string result(body_size, '\0');
  auto* out = reinterpret_cast<uint8_t*>(result.data());
  CipherContext context = NewCipherContext();
  int length = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->data(), nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, in, kVersionTagSize) != 1) {
    return false;
  }
  if (body_size > 0 && EVP_DecryptUpdate(context.get(), out, &length, body, static_cast<int>(body_size)) != 1) {
    return false;
  }
  // The expected tag must be set before the final step, which compares it with the computed one.
  // Until that returns 1, the bytes in `out` are unverified.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<uint8_t*>(tag)) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + body_size, &length) != 1) {
    // Nothing of a text that failed its check leaves here.
    std::memset(out, 0, body_size);
    return false;
  }
  *plain_text = std::move(result);
  return true;
}

}  // namespace os_crypt
