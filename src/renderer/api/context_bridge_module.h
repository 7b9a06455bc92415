#pragma once

// The context bridge's module for the runtime's renderer scripts: publishing a value into a world of the
// caller's frame, replacing a value or an accessor of the frame's main world, and telling whether the caller
// runs in the main world. Every value crosses through context_bridge::CopyValueAcrossWorlds.

#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

namespace api {

// The module's exports (recorded in docs/api.md).
inline constexpr char kPublishIntoWorldExport[] = "publishIntoWorld";
inline constexpr char kOverrideMainWorldValueExport[] = "overrideMainWorldValueAlongTheKeyPath";
inline constexpr char kOverrideMainWorldAccessorExport[] = "overrideMainWorldAccessorAlongTheKeyPath";
inline constexpr char kIsCallerInTheMainWorldExport[] = "isCallerInTheMainWorld";

// Publishes `value`, passed from the caller's world, as `key` of the global of world `world_id` of the
// caller's frame: frozen, read-only and non-deletable unless the writable-publishing feature is on. Only the
// runtime's isolated world may publish; a key the target global owns already throws.
void PublishInWorld(v8::Isolate* isolate, int32_t world_id, const std::string& key, v8::Local<v8::Value> value);
// Sets the last key of `key_path` below the main world's global (every earlier key an own property holding an
// object) to `value` passed from its own world. An empty path does nothing.
void ReplaceMainWorldValue(const std::vector<std::string>& key_path, v8::Local<v8::Object> value,
                           bool support_dynamic_properties);
// Defines an accessor there instead, from `getter` and, when it is an object, `setter`; whether it was
// defined. An empty path gives false.
bool ReplaceMainWorldAccessor(const std::vector<std::string>& key_path, v8::Local<v8::Object> getter,
                              v8::Local<v8::Value> setter);
bool IsMainWorldCaller();

void InitializeContextBridgeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context, void* priv);

}  // namespace api
