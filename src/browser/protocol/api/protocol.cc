/*
 * Lets script answer the loads of a session's URL schemes. The serve and override methods wrap a
 * script function in a HandlerFunction, bind it to InvokeScriptHandler and put the result in the
 * session's registry; a load then runs that callback, which enters the function's context and
 * hands it the request and a reply function. The callbacks can outlive the script environment, so
 * HandlerFunction empties itself when the environment goes. The module itself exports the scheme
 * privileges, which must be declared before the application is ready, and a constructor that only
 * throws, since objects come from Protocol::Create.
 */
#include "src/browser/protocol/api/protocol.h"

#include <node.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/current_environment.h"
#include "src/binding/error_raiser.h"
#include "src/binding/function_template.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/module_exports.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/translated_callback.h"
#include "src/binding/upload_body_converter.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/protocol/privileged_schemes.h"
#include "src/browser/session/session_context.h"
#include "src/runtime/process_warning.h"

namespace api {

// Shares one script function among the copies of a scheme handler callback. The global handle is
// both the function and the sign of life: the cleanup hook empties it, and from then on alive() is
// false and the destructor leaves the script engine alone.
class Protocol::HandlerFunction : public base::RefCounted<HandlerFunction> {
 public:
  // In a context of the script environment that the function belongs to.
  HandlerFunction(v8::Isolate* isolate, v8::Local<v8::Function> function)
      : isolate_(isolate), function_(isolate, function) {
    // The hook gets a plain `this`, so the destructor has to take out the same pair of function
    // and argument before the object goes; otherwise the environment would call into freed memory.
    node::AddEnvironmentCleanupHook(isolate_, &HandlerFunction::OnEnvironmentGone, this);
  }
  HandlerFunction(const HandlerFunction&) = delete;
  HandlerFunction& operator=(const HandlerFunction&) = delete;

  // False once the environment has gone.
  bool alive() const { return !function_.IsEmpty(); }
  // Needs alive() to be true and an open handle scope, as InvokeScriptHandler arranges.
  v8::Local<v8::Function> Get() const { return function_.Get(isolate_); }

 private:
  friend class base::RefCounted<HandlerFunction>;
  ~HandlerFunction() {
    if (function_.IsEmpty()) return;  // the environment went: nothing of the script engine is left to touch
    node::RemoveEnvironmentCleanupHook(isolate_, &HandlerFunction::OnEnvironmentGone, this);
    function_.Reset();
  }

  static void OnEnvironmentGone(void* self) { static_cast<HandlerFunction*>(self)->function_.Reset(); }

  v8::Isolate* const isolate_;
  v8::Global<v8::Function> function_;
};

namespace {

using browser::SchemeHandlerKind;

// What a register, override or stop call tells a completion function.
enum class Completion { kDone, kAlreadyServed, kNotServed, kAlreadyOverridden, kNotOverridden };

// The schemes the engine itself answers, for schemeHasHandler.
constexpr std::array<std::string_view, 10> kBuiltInSchemes = {"about", "blob",  "data",       "file", "filesystem",
                                                              "http",  "https", "javascript", "ws",   "wss"};

void WarnDeprecated(v8::Isolate* isolate, std::string_view message) {
  if (node::Environment* environment = binding::CurrentEnvironment(isolate)) {
    runtime::EmitProcessWarning(environment, message, kDeprecationWarningType);
  }
}

// The call's next argument, when it is a function, hears how the call went; anything else is ignored.
void ReportToCompletionCallback(binding::CallArguments* args, Completion code) {
  v8::Isolate* isolate = args->isolate();
  // The declared arguments are already taken, so the next one is the third for serveScheme and the
  // second for stopServingScheme. It is empty when the caller passed no more.
  const v8::Local<v8::Value> completion = args->PeekNext();
  if (completion.IsEmpty() || !completion->IsFunction()) return;
  WarnDeprecated(isolate, kCompletionDeprecatedMessage);
  // Stays null for success, so the function then gets null and otherwise an Error, the error-first
  // form of Node.js callbacks.
  const char* message = nullptr;
  switch (code) {
    case Completion::kDone:
      break;
    case Completion::kAlreadyServed:
      message = kSchemeAlreadyServedMessage;
      break;
    case Completion::kNotServed:
      message = kSchemeNotServedMessage;
      break;
    case Completion::kAlreadyOverridden:
      message = kSchemeAlreadyOverriddenMessage;
      break;
    case Completion::kNotOverridden:
      message = kSchemeNotOverriddenMessage;
      break;
  }
  v8::Local<v8::Value> result =
      message ? v8::Exception::Error(gin::StringToV8(isolate, message)) : v8::Null(isolate).As<v8::Value>();
  // What the function throws goes to the caller.
  std::ignore = completion.As<v8::Function>()->Call(isolate->GetCurrentContext(), v8::Null(isolate), 1, &result);
}

browser::SchemeHandlerCallback MakeHandler(v8::Isolate* isolate, v8::Local<v8::Function> function) {
  // The isolate and the function are bound now; the request and the answer are filled in by each
  // load. The callback holds the reference that keeps the HandlerFunction alive.
  return base::BindRepeating(&Protocol::InvokeScriptHandler, isolate,
                             base::MakeRefCounted<Protocol::HandlerFunction>(isolate, function));
}

void ThrowConstructorError(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetIsolate()->ThrowException(
      v8::Exception::Error(gin::StringToV8(info.GetIsolate(), kSchemeHandlersConstructorMessage)));
}

v8::Local<v8::FunctionTemplate> GetConstructorTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> constructor = data->GetFunctionTemplate(&Protocol::kWrapperInfo);
  if (!constructor.IsEmpty()) return constructor;
  constructor = v8::FunctionTemplate::New(isolate, &ThrowConstructorError);
  constructor->SetClassName(gin::StringToSymbol(isolate, Protocol::kTypeName));
  constructor->InstanceTemplate()->SetInternalFieldCount(2);
  data->SetFunctionTemplate(&Protocol::kWrapperInfo, constructor);
  return constructor;
}

// A plain read: an inherited property counts.
v8::Local<v8::Value> ReadProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key) {
  v8::Local<v8::Value> value;
  // An empty result means the read threw, as a getter may. A missing property gives undefined,
  // which is not empty, and ReadDeclaration relies on the difference.
  if (!object->Get(isolate->GetCurrentContext(), gin::StringToV8(isolate, key)).ToLocal(&value)) return {};
  return value;
}

// One declaration record; false when the element is not one.
bool ReadDeclaration(v8::Isolate* isolate, v8::Local<v8::Value> element, browser::SchemePrivileges* record) {
  if (element.IsEmpty() || !element->IsObject()) return false;
  v8::Local<v8::Object> object = element.As<v8::Object>();
  v8::Local<v8::Value> scheme = ReadProperty(isolate, object, "scheme");
  // The string test comes before the conversion, so a number or an object is turned down instead
  // of being made into a scheme name.
  if (scheme.IsEmpty() || !scheme->IsString() ||
      !binding::Converter<std::string>::FromScript(isolate, scheme, &record->scheme) ||
      !browser::IsDeclarableScheme(record->scheme)) {
    return false;
  }
  v8::Local<v8::Value> privileges = ReadProperty(isolate, object, "privileges");
  if (privileges.IsEmpty()) return false;  // reading threw
  // A record without privileges is still a valid declaration: the scheme keeps the default of each
  // privilege.
  if (!privileges->IsObject()) return true;
  // Pairs each script key with the member it sets, so one loop reads them all. A new privilege
  // needs a line here before script can grant it.
  const std::pair<const char*, bool browser::SchemePrivileges::*> keys[] = {
      {"standard", &browser::SchemePrivileges::standard},
      {"trustworthy", &browser::SchemePrivileges::trustworthy},
      {"bypassCSP", &browser::SchemePrivileges::bypass_csp},
      {"workerCapable", &browser::SchemePrivileges::worker_capable},
      {"supportFetchAPI", &browser::SchemePrivileges::support_fetch_api},
      {"corsEnabled", &browser::SchemePrivileges::cors_enabled},
      {"stream", &browser::SchemePrivileges::stream},
      {"codeCache", &browser::SchemePrivileges::code_cache},
  };
  for (const auto& [key, privilege] : keys) {
    v8::Local<v8::Value> value = ReadProperty(isolate, privileges.As<v8::Object>(), key);
    if (value.IsEmpty()) return false;
    bool granted = false;
    // When the conversion fails the field keeps its default and the record stays valid.
    if (binding::Converter<bool>::FromScript(isolate, value, &granted)) record->*privilege = granted;
  }
  return true;
}

void GrantSchemePrivileges(binding::ErrorRaiser errors, v8::Isolate* isolate, v8::Local<v8::Value> value) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // With no application object yet the call goes through; only an application that is ready bars
  // it.
  if (application && application->IsReady()) return errors.ThrowError(kPrivilegesAfterReadyMessage);
  if (!value->IsArray()) return errors.ThrowError(kPrivilegesDeclarationMessage);
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<browser::SchemePrivileges> declarations(array->Length());
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    // The first bad element ends the call. Nothing has been granted by then, so a list is taken
    // whole or not at all.
    if (!array->Get(isolate->GetCurrentContext(), i).ToLocal(&element) ||
        !ReadDeclaration(isolate, element, &declarations[i])) {
      return errors.ThrowError(kPrivilegesDeclarationMessage);
    }
  }
  // Checked after the reading, when both keys of a record are known. One record with codeCache
  // true and standard false rejects the whole list, its valid records included.
  for (const browser::SchemePrivileges& record : declarations) {
    if (record.code_cache && !record.standard) return errors.ThrowError(kCodeCacheNeedsStandardMessage);
  }
  browser::GrantSchemePrivileges(declarations);
}

// Without the qualifier the name would find this function itself and recurse without end.
std::vector<std::string> SchemesMarkedStandard() { return browser::SchemesMarkedStandard(); }

}  // namespace

// static
std::pair<v8::Local<v8::Object>, Protocol*> Protocol::Create(v8::Isolate* isolate, browser::SessionContext* context) {
  auto* protocol = new Protocol(browser::SchemeHandlerRegistry::ForContext(context));
  v8::Local<v8::Object> wrapper;
  // The wrapper comes to own the native object and deletes it when collected. If no wrapper can be
  // made there is no such owner, so the object is deleted by hand.
  if (!protocol->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete protocol;
    return {};
  }
  return {wrapper, protocol};
}

// static
void Protocol::InvokeScriptHandler(v8::Isolate* isolate, const scoped_refptr<HandlerFunction>& function,
                                   const net::ResourceRequest& request, browser::SchemeAnswerCallback answer) {
  DCHECK_ON_MAIN_THREAD();
  // Dropping the answer closes the load's ends unanswered.
  if (!function->alive()) return;
  // The lock and the handle scope come before the first handle is made, since a load may arrive
  // with no script on the stack.
  binding::Locker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = function->Get();
  v8::Local<v8::Context> context;
  if (!handler->GetCreationContext().ToLocal(&context)) return;
  binding::MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                                     v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  if (!node::GetCurrentEnvironment(context)) return;
  // Script may hold the reply function for as long as it likes, so the answer is moved into a box
  // the function owns. The first call empties the box and a later one finds nothing to run; if
  // script drops the function uncalled, the answer goes with it.
  v8::Local<v8::Function> reply =
      binding::CreateFunctionFromCallback(isolate,
                                          base::BindRepeating(
                                              [](browser::SchemeAnswerCallback* answer, binding::CallArguments* args) {
                                                if (*answer) std::move(*answer).Run(args);
                                              },
                                              base::Owned(new browser::SchemeAnswerCallback(std::move(answer)))),
                                          /*one_time=*/true);
  v8::Local<v8::Value> arguments[] = {binding::Converter<net::ResourceRequest>::ToScript(isolate, request), reply};
  // The zeros tell Node.js that the call belongs to no tracked async resource. When this scope
  // ends, process.nextTick callbacks and promise jobs queued by the handler get their turn.
  node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0});
  // The return value is not used: only the reply function answers, so a promise the handler
  // returns is not waited for.
  std::ignore = node::MakeCallback(isolate, handler, handler, 2, arguments, {0, 0});
}

// The methods use the registry without testing it, so a missing one stops the process here.
Protocol::Protocol(browser::SchemeHandlerRegistry* registry) : registry_(registry) { CHECK(registry_); }

Protocol::~Protocol() { registry_ = nullptr; }

// The kind is a template argument so that each script method has a member pointer of its own over
// one shared body. `args` is the call itself, from which the completion function is read after the
// scheme and the handler.
template <SchemeHandlerKind kKind>
bool Protocol::RegisterKind(const std::string& scheme, v8::Local<v8::Function> handler, binding::CallArguments* args) {
  const bool added = registry_->AddServed(scheme, kKind, MakeHandler(args->isolate(), handler));
  // The registry is changed first, so a completion function that asks isSchemeServed sees the new
  // state.
  ReportToCompletionCallback(args, added ? Completion::kDone : Completion::kAlreadyServed);
  return added;
}

template <SchemeHandlerKind kKind>
bool Protocol::InterceptKind(const std::string& scheme, v8::Local<v8::Function> handler, binding::CallArguments* args) {
  // A scheme already overridden raises no exception: script gets false, and a completion function,
  // if passed, an Error.
  const bool added = registry_->AddOverride(scheme, kKind, MakeHandler(args->isolate(), handler));
  ReportToCompletionCallback(args, added ? Completion::kDone : Completion::kAlreadyOverridden);
  return added;
}

bool Protocol::StopServing(const std::string& scheme, binding::CallArguments* args) {
  const bool removed = registry_->RemoveServed(scheme);
  ReportToCompletionCallback(args, removed ? Completion::kDone : Completion::kNotServed);
  return removed;
}

bool Protocol::StopOverriding(const std::string& scheme, binding::CallArguments* args) {
  const bool removed = registry_->RemoveOverride(scheme);
  ReportToCompletionCallback(args, removed ? Completion::kDone : Completion::kNotOverridden);
  return removed;
}

bool Protocol::IsServed(const std::string& scheme) { return registry_->FindServed(scheme) != nullptr; }

bool Protocol::IsOverridden(const std::string& scheme) { return registry_->FindOverride(scheme) != nullptr; }

v8::Local<v8::Promise> Protocol::HasAnyHandler(v8::Isolate* isolate, const std::string& scheme) {
  WarnDeprecated(isolate, kHasHandlerDeprecatedMessage);
  // The comparison with the built-in list is exact: "https" gives true with nothing registered,
  // while "HTTPS" does not match it.
  const bool found = IsServed(scheme) || IsOverridden(scheme) ||
                     std::find(kBuiltInSchemes.begin(), kBuiltInSchemes.end(), scheme) != kBuiltInSchemes.end();
  v8::Local<v8::Promise::Resolver> resolver = v8::Promise::Resolver::New(isolate->GetCurrentContext()).ToLocalChecked();
  std::ignore = resolver->Resolve(isolate->GetCurrentContext(), v8::Boolean::New(isolate, found));
  return resolver->GetPromise();
}

gin::ObjectTemplateBuilder Protocol::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  const auto bind = [isolate](auto member) {
    return binding::CreateMemberFunctionTemplate(isolate, member, kTypeName);
  };
  // The kind chosen by each template argument goes to the registry alone; the script function is
  // called the same way for all of them.
  return gin::ObjectTemplateBuilder(isolate, kTypeName)
      .SetMethod("serveSchemeWithText", bind(&Protocol::RegisterKind<SchemeHandlerKind::kText>))
      .SetMethod("serveSchemeWithBytes", bind(&Protocol::RegisterKind<SchemeHandlerKind::kBytes>))
      .SetMethod("serveSchemeWithFile", bind(&Protocol::RegisterKind<SchemeHandlerKind::kFile>))
      .SetMethod("serveSchemeWithFetch", bind(&Protocol::RegisterKind<SchemeHandlerKind::kFetch>))
      .SetMethod("serveSchemeWithStream", bind(&Protocol::RegisterKind<SchemeHandlerKind::kStream>))
      .SetMethod("serveScheme", bind(&Protocol::RegisterKind<SchemeHandlerKind::kAny>))
      .SetMethod("stopServingScheme", bind(&Protocol::StopServing))
      .SetMethod("isSchemeServed", bind(&Protocol::IsServed))
      .SetMethod("schemeHasHandler", bind(&Protocol::HasAnyHandler))
      .SetMethod("overrideSchemeWithText", bind(&Protocol::InterceptKind<SchemeHandlerKind::kText>))
      .SetMethod("overrideSchemeWithBytes", bind(&Protocol::InterceptKind<SchemeHandlerKind::kBytes>))
      .SetMethod("overrideSchemeWithFile", bind(&Protocol::InterceptKind<SchemeHandlerKind::kFile>))
      .SetMethod("overrideSchemeWithFetch", bind(&Protocol::InterceptKind<SchemeHandlerKind::kFetch>))
      .SetMethod("overrideSchemeWithStream", bind(&Protocol::InterceptKind<SchemeHandlerKind::kStream>))
      .SetMethod("overrideScheme", bind(&Protocol::InterceptKind<SchemeHandlerKind::kAny>))
      .SetMethod("stopOverridingScheme", bind(&Protocol::StopOverriding))
      .SetMethod("isSchemeOverridden", bind(&Protocol::IsOverridden));
}

void InitializeProtocolModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // The constructor is exported so that script can name the type, though calling it throws.
  binding::ModuleExports(exports, context)
      .SetFunction(Protocol::kTypeName, GetConstructorTemplate(isolate))
      .SetMethod("grantSchemePrivileges", &GrantSchemePrivileges)
      .SetMethod("schemesMarkedStandard", &SchemesMarkedStandard);
}

}  // namespace api
