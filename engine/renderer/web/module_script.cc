/*
 * Compiles one module script, links it with its static imports and evaluates it in the frame's
 * main world, all within a single call. RunModuleScript keeps a ModuleLoading on the stack while
 * V8 instantiates the module and calls the static Resolve for its imports. Resolve finds that
 * loader through current_, asks the host for sources the document does not have yet and hands them
 * to Compile. Compiled modules stay in the document's ModuleMap, so a later script that imports
 * the same URL shares them. Failures end in ReportException as console messages.
 */
#include "engine/renderer/web/module_script.h"

#include <optional>
#include <string_view>

#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"

namespace web {

// The module graph being instantiated: V8's resolve callback has no data of its own.
class ModuleLoading {
 public:
  // Loaders form a stack through previous_: a run started during another gets its own loader, and
  // the outer one is current again afterwards. They must be destroyed in the reverse order of
  // their creation, as locals are.
  ModuleLoading(Frame& frame, ModuleMap& modules, DocumentHost* host) : frame_(frame), modules_(modules), host_(host) {
    previous_ = current_;
    current_ = this;
  }
  ModuleLoading(const ModuleLoading&) = delete;
  ModuleLoading& operator=(const ModuleLoading&) = delete;
  ~ModuleLoading() { current_ = previous_; }

  // A URL already in the map gives its existing module and `source` is ignored, which is why
  // Resolve may pass an empty string for it. When compilation fails, the exception stays pending
  // and the map is unchanged.
  v8::MaybeLocal<v8::Module> Compile(v8::Local<v8::Context> context, const std::string& source, const net::Url& url) {
    v8::Isolate* isolate = context->GetIsolate();
    auto found = modules_.modules_.find(url.spec());
    if (found != modules_.modules_.end()) return found->second.Get(isolate);
    // The last argument marks the origin as a module, which CompileModule requires.
    v8::ScriptOrigin origin(isolate, ScriptText(isolate, url.spec()), 0, 0, false, -1, v8::Local<v8::Value>(), false,
                            false, true);
    v8::ScriptCompiler::Source compiled_source(ScriptText(isolate, source), origin);
    v8::Local<v8::Module> module;
    if (!v8::ScriptCompiler::CompileModule(isolate, &compiled_source).ToLocal(&module)) return {};
    // The module is entered before it is instantiated, so import cycles end: when a imports b and
    // b imports a, the request for a finds this entry.
    modules_.modules_.emplace(url.spec(), v8::Global<v8::Module>(isolate, module));
    modules_.urls_by_identity_.emplace(module->GetIdentityHash(), url.spec());
    return module;
  }

  static v8::MaybeLocal<v8::Module> Resolve(v8::Local<v8::Context> context, v8::Local<v8::String> specifier,
                                            v8::Local<v8::FixedArray>, v8::Local<v8::Module> referrer) {
    v8::Isolate* isolate = context->GetIsolate();
    ModuleLoading* loading = current_;
    if (!loading) return {};
    const std::string text = Utf8Of(isolate, specifier);
    const std::optional<net::Url> base = loading->UrlOf(isolate, referrer);
    const bool relative = text.starts_with("/") || text.starts_with("./") || text.starts_with("../");
    // From a module at /js/app.js, "./util.js" gives /js/util.js and "/util.js" gives /util.js.
    // Other text has to be a whole URL by itself.
    const net::Url url = relative && base ? base->Resolve(text) : net::Url(text);
    if (!url.is_valid()) {
      isolate->ThrowException(v8::Exception::TypeError(
          ScriptText(isolate, "Failed to resolve module specifier \"" + text +
                                  "\". Relative references must start with either \"/\", \"./\", or \"../\".")));
      return {};
    }
    if (loading->modules_.modules_.count(url.spec())) return loading->Compile(context, std::string(), url);
    // The load is synchronous, because V8 needs the module when this callback returns. Without a
    // host it counts as failed.
    std::optional<std::string> source =
        loading->host_ ? loading->host_->LoadScript(loading->frame_, url) : std::nullopt;
    if (!source) {
      isolate->ThrowException(
          v8::Exception::TypeError(ScriptText(isolate, "Failed to load module script: " + url.spec())));
      return {};
    }
    return loading->Compile(context, *source, url);
  }

 private:
  std::optional<net::Url> UrlOf(v8::Isolate* isolate, v8::Local<v8::Module> module) const {
    // Identity hashes are not unique, so every URL under the hash is tried and the module itself
    // compared.
    auto [begin, end] = modules_.urls_by_identity_.equal_range(module->GetIdentityHash());
    for (auto it = begin; it != end; ++it) {
      auto found = modules_.modules_.find(it->second);
      if (found != modules_.modules_.end() && found->second.Get(isolate) == module) return net::Url(it->second);
    }
    return std::nullopt;
  }

  static inline ModuleLoading* current_ = nullptr;
  ModuleLoading* previous_ = nullptr;
  Frame& frame_;
  ModuleMap& modules_;
  DocumentHost* const host_;
};

namespace {

void ReportException(Frame& frame, v8::Local<v8::Context> context, v8::Local<v8::Message> message,
                     v8::Local<v8::Value> exception, const net::Url& url) {
  if (!frame.client()) return;
  v8::Isolate* isolate = context->GetIsolate();
  const int line = message.IsEmpty() ? 0 : message->GetLineNumber(context).FromMaybe(0);
  const std::string text =
      message.IsEmpty() ? "Uncaught " + Utf8Of(isolate, exception) : Utf8Of(isolate, message->Get());
  const std::string source = message.IsEmpty() ? url.spec() : Utf8Of(isolate, message->GetScriptResourceName());
  frame.client()->DidAddConsoleMessage(frame, ConsoleLevel::kError, text, line, source);
}

}  // namespace

bool RunModuleScript(Frame& frame, ModuleMap& modules, const std::string& source, const net::Url& url,
                     DocumentHost* host) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame.script_contexts().ContextForWorld(kMainWorldId);
  if (context.IsEmpty()) return false;
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  ModuleLoading loading(frame, modules, host);
  v8::Local<v8::Module> module;
  v8::Local<v8::Value> result;
  // The steps run in order and stop at the first failure; what Resolve threw during instantiation
  // is caught here too.
  if (!loading.Compile(context, source, url).ToLocal(&module) ||
      !module->InstantiateModule(context, &ModuleLoading::Resolve).FromMaybe(false) ||
      !module->Evaluate(context).ToLocal(&result)) {
    if (try_catch.HasCaught()) ReportException(frame, context, try_catch.Message(), try_catch.Exception(), url);
    return false;
  }
  // Evaluation answers a promise; a module that throws rejects it.
  if (result->IsPromise() && result.As<v8::Promise>()->State() == v8::Promise::kRejected) {
    v8::Local<v8::Value> exception = result.As<v8::Promise>()->Result();
    // The rejection is reported here, so the promise is marked as handled.
    result.As<v8::Promise>()->MarkAsHandled();
    ReportException(frame, context, v8::Exception::CreateMessage(isolate, exception), exception, url);
    return false;
  }
  // A module still waiting on a top-level await has a pending promise and also counts as having
  // run.
  return true;
}

}  // namespace web
