// The session class for scripts: its refusing constructor, its event-emitter base and its members in their
// binding order, made once per isolate.

#include "engine/gin/per_isolate_data.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/value_converter.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/api/session_converters.h"

namespace api {
namespace {

constexpr char kRefusedConstructionError[] =
    "A BrowsingSession cannot be made with new: sessions come from the "
    "session module's lookups";

// The class's function: sessions are made by the runtime alone.
void RefuseConstruction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // V8 runs this callback when script calls the class or uses new on it, but not when an object is
  // made from the instance template. That is how the runtime can still make sessions while script
  // gets the exception.
  v8::Isolate* isolate = info.GetIsolate();
  isolate->ThrowException(v8::Exception::Error(gin::StringToV8(isolate, kRefusedConstructionError)));
}

// A member's template. Named in full: the class's helper-library base would also find that library's function
// of the same name.
template <typename Method>
v8::Local<v8::FunctionTemplate> Member(v8::Isolate* isolate, Method method) {
  // Passing kTypeName ties each member to the class by the same name that the template and the
  // prototype builder use.
  return binding::CreateMemberFunctionTemplate(isolate, method, Session::kTypeName);
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> Session::GetClassTemplate(v8::Isolate* isolate) {
  // The template is looked up, and later stored, by the address of kWrapperInfo. The first call in
  // an isolate builds it in full, and later calls return it from the cache. The builder works on
  // the prototype template, so sessions share one set of members. The method readDataFolder and
  // the property dataFolder both run ReadDataFolder, so a change there shows in both.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  // A second template for the same class would have its own constructor and prototype, and
  // instanceof would fail between objects of the two.
  if (!class_template.IsEmpty()) return class_template;
  class_template = v8::FunctionTemplate::New(isolate, &RefuseConstruction);
  // V8 wants the parent set before the template is first instantiated. Lookup on a session finds
  // the members below first and the event emitter's after them, so a member with an emitter
  // method's name would hide it.
  class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
  // The internal fields are where gin keeps the wrapper info and the pointer to the C++ object. V8
  // fixes their number when an object is made, so it must be set on the template beforehand.
  class_template->InstanceTemplate()->SetInternalFieldCount(gin::kNumberOfWrapperFields);
  // Script sees this name as the constructor's name.
  class_template->SetClassName(gin::StringToSymbol(isolate, kTypeName));
  // The members bound so far, in their order among the session's members; the rest come with the services
  // they act on.
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kTypeName)
      .SetMethod("lookUpProxyForUrl", Member(isolate, &Session::LookUpProxyForUrl))
      .SetMethod("applyProxySettings", Member(isolate, &Session::ApplyProxySettings))
      .SetMethod("lookUpHost", Member(isolate, &Session::LookUpHost))
      .SetMethod("measureHttpCache", Member(isolate, &Session::MeasureHttpCache))
      .SetMethod("emptyHttpCache", Member(isolate, &Session::EmptyHttpCache))
      .SetMethod("assignDownloadFolder", Member(isolate, &Session::AssignDownloadFolder))
      .SetMethod("startNetworkThrottling", Member(isolate, &Session::StartNetworkThrottling))
      .SetMethod("stopNetworkThrottling", Member(isolate, &Session::StopNetworkThrottling))
      .SetMethod("installCertificateCheck", Member(isolate, &Session::InstallCertificateCheck))
      .SetMethod("assignPermissionRequestHandler", Member(isolate, &Session::AssignPermissionRequestHandler))
      .SetMethod("assignPermissionCheckHandler", Member(isolate, &Session::AssignPermissionCheckHandler))
      .SetMethod("assignScreenCaptureHandler", Member(isolate, &Session::AssignScreenCaptureHandler))
      .SetMethod("assignDeviceGrantHandler", Member(isolate, &Session::AssignDeviceGrantHandler))
      .SetMethod("assignUsbClassFilterHandler", Member(isolate, &Session::AssignUsbClassFilterHandler))
      .SetMethod("assignBluetoothPairingHandler", Member(isolate, &Session::AssignBluetoothPairingHandler))
      .SetMethod("emptyHostCache", Member(isolate, &Session::EmptyHostCache))
      .SetMethod("emptyAuthCache", Member(isolate, &Session::EmptyAuthCache))
      .SetMethod("setIntegratedAuthServers", Member(isolate, &Session::SetIntegratedAuthServers))
      .SetMethod("isOnDisk", Member(isolate, &Session::IsOnDisk))
      .SetMethod("changeUserAgent", Member(isolate, &Session::ChangeUserAgent))
      .SetMethod("readUserAgent", Member(isolate, &Session::ReadUserAgent))
      .SetMethod("applyTlsSettings", Member(isolate, &Session::ApplyTlsSettings))
      .SetMethod("replacePreloadPaths", Member(isolate, &Session::ReplacePreloadPaths))
      .SetMethod("listPreloadPaths", Member(isolate, &Session::ListPreloadPaths))
      .SetMethod("openSocketsAhead", Member(isolate, &Session::OpenSocketsAhead))
      .SetMethod("readDataFolder", Member(isolate, &Session::ReadDataFolder))
      .SetProperty("cookieJar", Member(isolate, &Session::GetCookies))
      .SetProperty("networkLog", Member(isolate, &Session::GetNetLog))
      .SetProperty("schemeHandlers", Member(isolate, &Session::GetProtocol))
      .SetProperty("workerContext", Member(isolate, &Session::GetServiceWorkerContext))
      .SetProperty("requestHooks", Member(isolate, &Session::GetWebRequest))
      .SetProperty("dataFolder", Member(isolate, &Session::ReadDataFolder))
      .Build();
  // Stored only now that the members are complete: V8 does not allow a function template to be
  // changed once it has been instantiated.
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  // The object template goes under the same key, so an object made from it has the prototype and
  // the event-emitter base set up above.
  data->SetObjectTemplate(&kWrapperInfo, class_template->InstanceTemplate());
  return class_template;
}

}  // namespace api
