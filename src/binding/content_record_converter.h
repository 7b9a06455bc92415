#pragma once

// Small records of pages towards script and back:
//
//   referrer            { url, policy }: the policy as a Referrer Policy token, read in any ASCII case
//   permission type     its name ("notifications", "media", ...; "unknown" for a type without one)
//   permission answer   from a boolean only: true grants (0), false denies (1)
//   find-stop action    "clearSelection" | "keepSelection" | "activateSelection"
//   resource statistics { images, scripts, cssStyleSheets, xslStyleSheets, fonts, other }, each
//                       { count, size, liveSize } (byte counts lose precision above 2**53)

#include <v8.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/content/common/permission_type.h"
#include "engine/content/common/referrer.h"
#include "engine/content/common/resource_type_stats.h"
#include "engine/content/common/stop_find_action.h"
#include "src/binding/converter.h"
#include "src/binding/lookup_enum_by_name.h"

namespace binding {

extern const std::array<EnumNameEntry, 8> ReferrerPolicyNames;
inline constexpr std::string_view kDefaultReferrerPolicyName = "default";
extern const std::array<EnumNameEntry, 3> StopFindActionNames;
inline constexpr std::string_view kUnknownPermissionName = "unknown";

// The status a permission handler's boolean answer stands for.
struct InvertedBool {
  int32_t status = 0;
};

std::string_view PermissionTypeName(content::PermissionType type);

template <>
struct Converter<content::ReferrerPolicy> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::ReferrerPolicy policy);
  // A policy token in any ASCII case.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::ReferrerPolicy* out);
};

template <>
struct Converter<content::Referrer> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::Referrer& referrer);
  // Both keys required: "url" a string, "policy" a token.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::Referrer* out);
};

template <>
struct Converter<content::PermissionType> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::PermissionType type);
};

template <>
struct Converter<InvertedBool> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, InvertedBool* out);
};

template <>
struct Converter<content::StopFindAction> {
  // Exact names only.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::StopFindAction* out);
};

template <>
struct Converter<content::ResourceTypeStat> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::ResourceTypeStat& stat);
};

template <>
struct Converter<content::ResourceTypeStats> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::ResourceTypeStats& stats);
};

}  // namespace binding
