#pragma once

// The script object through which the main script serves and overrides URL schemes of one session
// (`session.schemeHandlers`, class SchemeHandlers); its work is done in the profile's SchemeHandlerRegistry.
// A handler is called as handler(request, answer) with the request converter's record ({method, url, referrer,
// headers[, uploadData]}) and a one-time answer function whose first argument is the answer
// (custom_scheme_loader_factory.h). The protocol module exports the class, whose constructor throws, and the
// two functions of privileged schemes (privileged_schemes.h).
//
// Main thread only.

#include <v8.h>

#include <string>
#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/net/resource_request.h"
#include "src/binding/call_arguments.h"
#include "src/browser/protocol/scheme_handler_registry.h"

namespace browser {
class SessionContext;
}

namespace api {

inline constexpr char kSchemeHandlersConstructorMessage[] =
    "SchemeHandlers objects cannot be created from script: use session.schemeHandlers";
inline constexpr char kSchemeAlreadyServedMessage[] = "The scheme is already served";
inline constexpr char kSchemeNotServedMessage[] = "The scheme is not served";
inline constexpr char kSchemeAlreadyOverriddenMessage[] = "The scheme is already overridden";
inline constexpr char kSchemeNotOverriddenMessage[] = "The scheme is not overridden";
inline constexpr char kCompletionDeprecatedMessage[] =
    "Passing a completion function to the scheme handler methods is deprecated: use their return value";
inline constexpr char kHasHandlerDeprecatedMessage[] =
    "schemeHandlers.schemeHasHandler is deprecated: use isSchemeServed or isSchemeOverridden";
inline constexpr char kDeprecationWarningType[] = "DeprecationWarning";
inline constexpr char kPrivilegesAfterReadyMessage[] =
    "Privileged schemes must be declared before the application is ready";
inline constexpr char kPrivilegesDeclarationMessage[] =
    "grantSchemePrivileges takes an array of {scheme, privileges} declarations whose schemes are lower-case URL "
    "schemes";
inline constexpr char kCodeCacheNeedsStandardMessage[] = "The codeCache privilege needs the standard privilege";

class Protocol : public gin::Wrappable<Protocol> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "SchemeHandlers";

  // Made by the session of `context`; (empty, null) when no script object can be made.
  static std::pair<v8::Local<v8::Object>, Protocol*> Create(v8::Isolate* isolate, browser::SessionContext* context);

  // A handler's script function, which factories and pending loads share. It is let go when the script
  // environment goes, as factories may outlive the script engine.
  class HandlerFunction;

  // Runs the script handler `function` for `request`: it gets the request object and a one-time answer function.
  // An answer that never comes, or a handler that throws, leaves the load waiting; a handler whose environment
  // has gone drops the answer, which closes the load unanswered.
  static void InvokeScriptHandler(v8::Isolate* isolate, const scoped_refptr<HandlerFunction>& function,
                                  const net::ResourceRequest& request, browser::SchemeAnswerCallback answer);

  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;
  ~Protocol() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

 private:
  explicit Protocol(browser::SchemeHandlerRegistry* registry);

  template <browser::SchemeHandlerKind kKind>
  bool RegisterKind(const std::string& scheme, v8::Local<v8::Function> handler, binding::CallArguments* args);
  template <browser::SchemeHandlerKind kKind>
  bool InterceptKind(const std::string& scheme, v8::Local<v8::Function> handler, binding::CallArguments* args);
  bool StopServing(const std::string& scheme, binding::CallArguments* args);
  bool StopOverriding(const std::string& scheme, binding::CallArguments* args);
  bool IsServed(const std::string& scheme);
  bool IsOverridden(const std::string& scheme);
  v8::Local<v8::Promise> HasAnyHandler(v8::Isolate* isolate, const std::string& scheme);

  browser::SchemeHandlerRegistry* registry_;
};

void InitializeProtocolModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

}  // namespace api
