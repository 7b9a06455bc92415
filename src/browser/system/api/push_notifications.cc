/*
 * Gives the script environment a single event emitter shared by the whole process. Initialisation
 * fetches the object, which is made on first request and then kept in a file-level pointer, and
 * sets its wrapper on the exports. The destructor clears that pointer, so it never refers to a
 * destroyed object.
 */
#include "src/browser/system/api/push_notifications.h"

#include "engine/base/logging.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/module_exports.h"

namespace api {

namespace {

PushNotificationCenter* g_push_notification_center = nullptr;

}  // namespace

gin::WrapperInfo PushNotificationCenter::kWrapperInfo;

// static
PushNotificationCenter* PushNotificationCenter::Get() {
  if (!g_push_notification_center) g_push_notification_center = new PushNotificationCenter();
  return g_push_notification_center;
}

PushNotificationCenter::PushNotificationCenter() = default;

PushNotificationCenter::~PushNotificationCenter() {
  // The next initialisation (in a test's next isolate) makes a new one.
  g_push_notification_center = nullptr;
}

gin::ObjectTemplateBuilder PushNotificationCenter::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName());
}

void InitializePushNotificationsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                       v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper;
  // A missing wrapper ends the process: the export would be empty, and nothing would own the
  // object.
  CHECK(PushNotificationCenter::Get()->GetWrapper(isolate).ToLocal(&wrapper)) << "the push object has no wrapper";
  binding::ModuleExports(exports, context).Set(kPushNotificationsExportName, wrapper.As<v8::Value>());
}

}  // namespace api
