#include "src/browser/session/api/session.h"

#include <map>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "src/binding/function_template.h"
#include "src/browser/protocol/api/protocol.h"
#include "src/browser/session/session_context_registry.h"

namespace api {
namespace {

std::map<browser::SessionContext*, Session*>& SessionsByContext() {
  static base::NoDestructor<std::map<browser::SessionContext*, Session*>> sessions;
  return *sessions;
}

}  // namespace

browser::SessionContext::Key Session::KeyForPartition(std::string_view partition) {
  constexpr std::string_view kPrefix = kPersistentPartitionPrefix;
  if (partition.starts_with(kPrefix)) return {std::string(partition.substr(kPrefix.size())), false};
  return {std::string(partition), !partition.empty()};
}

std::pair<v8::Local<v8::Object>, Session*> Session::CreateFrom(v8::Isolate* isolate, browser::SessionContext* context) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(context) << "a session needs its browsing profile";
  Session* session;
  auto found = SessionsByContext().find(context);
  if (found != SessionsByContext().end()) {
    session = found->second;
  } else {
    session = new Session(isolate, context);
  }
  v8::Local<v8::Object> wrapper;
  if (!session->GetWrapper(isolate).ToLocal(&wrapper)) {
    if (found == SessionsByContext().end()) delete session;
    return {};
  }
  if (session->self_.IsEmpty()) session->self_.Reset(isolate, wrapper);
  return {wrapper, session};
}

std::pair<v8::Local<v8::Object>, Session*> Session::FromPartition(v8::Isolate* isolate,
                                                                  browser::SessionContextRegistry* registry,
                                                                  std::string_view partition) {
  return CreateFrom(isolate, registry->FromKey(KeyForPartition(partition)));
}

Session::Session(v8::Isolate* isolate, browser::SessionContext* context) : context_(context) {
  SessionsByContext()[context] = this;
  auto [scheme_handlers, unused] = Protocol::Create(isolate, context);
  if (!scheme_handlers.IsEmpty()) scheme_handlers_.Reset(isolate, scheme_handlers);
}

Session::~Session() {
  DCHECK_ON_MAIN_THREAD();
  SessionsByContext().erase(context_);
  self_.Reset();
  scheme_handlers_.Reset();
}

v8::Local<v8::Value> Session::GetSchemeHandlers(v8::Isolate* isolate) {
  if (scheme_handlers_.IsEmpty()) return v8::Null(isolate);
  return scheme_handlers_.Get(isolate);
}

gin::ObjectTemplateBuilder Session::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, kTypeName)
      .SetProperty("schemeHandlers",
                   binding::CreateMemberFunctionTemplate(isolate, &Session::GetSchemeHandlers, kTypeName),
                   v8::Local<v8::FunctionTemplate>());
}

}  // namespace api
