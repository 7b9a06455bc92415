#pragma once

// The salt a profile hides its capture devices' raw ids under: a document learns of each device only an id
// made of the raw id, its origin and the salt, stable while the profile keeps its preferences and different in
// every other profile. The salt is made on first use (32 lowercase hex digits of 16 random bytes) and kept in
// the profile's preferences; a profile in memory makes a new one each run.
//
//   std::string id = browser::MediaDeviceIdFor(browser::GetMediaDeviceIdSalt(profile), origin, "audio-0");
//
// UI thread only.

#include <string>

#include "engine/net/origin.h"

namespace browser {

class SessionContext;

inline constexpr char kMediaDeviceSaltPref[] = "capture.device_alias_base";

std::string GetMediaDeviceIdSalt(SessionContext* profile);
// The lowercase hex HMAC-SHA256, keyed by the salt, of the raw id followed by the origin's serialization.
std::string MediaDeviceIdFor(const std::string& salt, const net::Origin& origin, const std::string& raw_id);

}  // namespace browser
