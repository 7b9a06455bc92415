#pragma once

// The push-notifications module: one event emitter for the process through which push registrations and
// notifications would reach the main script. Nothing delivers them on this platform, so the object has no
// members of its own and nothing emits on it; scripts may still listen.

#include <v8.h>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"

namespace api {

inline constexpr char kPushNotificationsExportName[] = "pushNotifications";

void InitializePushNotificationsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context, void* priv);

class PushNotificationCenter : public gin::Wrappable<PushNotificationCenter> {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The process's object, made on first use; its wrapper owns it once it has one.
  static PushNotificationCenter* Get();

  PushNotificationCenter(const PushNotificationCenter&) = delete;
  PushNotificationCenter& operator=(const PushNotificationCenter&) = delete;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return "PushNotifications"; }

 private:
  PushNotificationCenter();
  ~PushNotificationCenter() override;
};

}  // namespace api
