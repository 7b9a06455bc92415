/*
 * Makes and stores a profile's random salt, and derives from it the device ids that an origin gets
 * to see. The same salt, origin and raw id give the same result each time, so ids stay stable as
 * long as the stored salt does.
 */
#include "src/browser/permissions/media_device_salt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>

#include "engine/base/rand_util.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

std::string LowerHex(const void* bytes, size_t size) {
  std::string hex = base::HexEncode(bytes, size);
  for (char& c : hex) c = base::ToLowerASCII(c);
  return hex;
}

}  // namespace

std::string GetMediaDeviceIdSalt(SessionContext* profile) {
  prefs::PrefService* prefs = profile->GetPrefs();
  const std::string& stored = prefs->GetString(kMediaDeviceSaltPref);
  // An empty preference counts as not made yet. Replacing a stored salt would change every id
  // derived from it.
  if (!stored.empty()) return stored;
  uint8_t bytes[16];
  base::RandBytes(bytes, sizeof(bytes));
  prefs->SetString(kMediaDeviceSaltPref, LowerHex(bytes, sizeof(bytes)));
  return prefs->GetString(kMediaDeviceSaltPref);
}

std::string MediaDeviceIdFor(const std::string& salt, const net::Origin& origin, const std::string& raw_id) {
  const std::string message = raw_id + origin.Serialize();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  // The key is the salt's hex text as stored, not the bytes it spells. SHA-256 fills 32 bytes of
  // the digest, so an id has 64 digits.
  HMAC(EVP_sha256(), salt.data(), static_cast<int>(salt.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest, &digest_size);
  return LowerHex(digest, digest_size);
}

}  // namespace browser
