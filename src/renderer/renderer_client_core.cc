/*
 * Sets up script support for a renderer process and for each of its frames. The constructor
 * registers schemes from the command line and publishes the client; RenderThreadStarted comes
 * later, because it needs a live isolate to attach the bindings' data to. Each new frame gets its
 * owned observers, and static queries pick its script world from its context-isolation setting.
 * MarkAsWebView and IsWebViewFrame are the two ends of one hidden mark: a function handed to the
 * main world writes it on an element, and the frame inside that element reads it back and is
 * refused the runtime.
 */
#include "src/renderer/renderer_client_core.h"

#include <memory>
#include <string>

#include "build_fuses.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/common/content_plugin_info.h"
#include "engine/content/common/url_constants.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/net/origin.h"
#include "engine/renderer/web/embedder_element_names.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "engine/renderer/web/scheme_registry.h"
#include "engine/win/shell_records.h"
#include "src/binding/function_template.h"
#include "src/renderer/autofill/autofill_renderer_agent.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"
#include "src/renderer/frame_cookie_jar.h"
#include "src/renderer/frame_origin_policy.h"
#include "src/renderer/frame_script_observer.h"
#include "src/renderer/renderer_api_handler.h"
#include "src/renderer/world_ids.h"
#include "src/runtime/document_viewer_plugin.h"
#include "src/runtime/page_switches.h"
#include "src/runtime/run_builtin_script.h"
#include "src/runtime/scheme_privilege_switches.h"

namespace renderer {
namespace {

// Set in the constructor and cleared in the destructor, so Get() returns null before and after the
// client's life.
RendererClientCore* g_client = nullptr;

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

// ForApi looks the key up by name in the isolate, so the writer and the reader of the mark get the
// same private symbol without sharing a handle.
v8::Local<v8::Private> WebViewMark(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, kWebViewMarkKey));
}

// The function is instantiated in `context` and so belongs to that world. ToLocalChecked ends the
// process if V8 cannot make it.
template <typename Function>
v8::Local<v8::Function> NewFunction(v8::Local<v8::Context> context, Function* function) {
  return binding::CreateFunctionTemplate(context->GetIsolate(), base::BindRepeating(function))
      ->GetFunction(context)
      .ToLocalChecked();
}

// The value the runtime's isolated-world code left on that world's global for the main world, passed into the
// main world; empty when there is none or it does not pass (the reason is logged).
v8::Local<v8::Value> MainWorldHostOf(v8::Local<v8::Context> isolated_context, v8::Local<v8::Context> main_context) {
  v8::Isolate* isolate = main_context->GetIsolate();
  // Exceptions from the read and from the copy stop here; the caller sees only an empty handle and
  // goes on without the value.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = isolated_context->Global();
  v8::Local<v8::Value> host;
  // A private value that was never set reads as undefined, not as a failure, so both outcomes are
  // tested.
  if (!global->GetPrivate(isolated_context, v8::Private::ForApi(isolate, Text(isolate, kMainWorldHostKey)))
           .ToLocal(&host) ||
      host->IsUndefined()) {
    return {};
  }
  context_bridge::ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed;
  if (!context_bridge::CopyValueAcrossWorlds(isolated_context, main_context, host, global, &cache, false, 0,
                                             context_bridge::ErrorTarget::kSource)
           .ToLocal(&passed)) {
    // The text pointer is null when the exception has no string form, so the log line falls back
    // to an empty reason.
    v8::String::Utf8Value reason(isolate, try_catch.Exception());
    LOG(ERROR) << "The isolated world's value for the main world did not pass: " << (*reason ? *reason : "");
    return {};
  }
  return passed;
}

constexpr char kFileScheme[] = "file";
// The engine's standard-scheme type for schemes that have a host but no port.
constexpr uint32_t kStandardSchemeWithHost = 2;
// Every policy area of a content security policy.
constexpr uint32_t kAllPolicyAreas = 0xFFFFFFFF;

// Registers each scheme of the main process's `switch_name` list for `behaviour`, in list order.
void RegisterSchemesOfSwitch(const char* switch_name, web::SchemeBehaviour behaviour, uint32_t detail = 0) {
  // Without an initialized command line there is no list to read, and nothing is registered.
  if (!base::CommandLine::InitializedForCurrentProcess()) return;
  for (const std::string& scheme : runtime::SchemesFromSwitch(*base::CommandLine::ForCurrentProcess(), switch_name)) {
    web::RegisterScheme(behaviour, scheme, detail);
  }
}

void ApplyTaskbarIdentity() {
  if (!base::CommandLine::InitializedForCurrentProcess()) return;
  const std::string identity =
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(runtime::kAppUserModelIdSwitch);
  // Without the switch the value is empty, and the process keeps the identity it already has.
  if (!identity.empty()) win::SetCurrentProcessAppUserModelId(base::UTF8ToUTF16(identity));
}

// Called from the constructor's initializer list, because the id is a const member. With no
// command line or no switch it is empty, and context ids then begin with the dash, as in "-1".
std::string ReadRendererClientId() {
  if (!base::CommandLine::InitializedForCurrentProcess()) return std::string();
  return base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kRendererClientIdSwitch);
}

}  // namespace

RendererClientCore::RendererClientCore() : renderer_client_id_(ReadRendererClientId()) {
  // Comes before the registrations and the assignment of g_client, so a second client stops the
  // process before it can replace the first one's pointer or codec.
  CHECK(!g_client) << "one renderer client per process";
  RegisterSchemesOfSwitch(runtime::kWorkerSchemesSwitch, web::SchemeBehaviour::kServiceWorkerList);
  RegisterSchemesOfSwitch(runtime::kStandardSchemesSwitch, web::SchemeBehaviour::kStandard, kStandardSchemeWithHost);
  RegisterSchemesOfSwitch(runtime::kCorsSchemesSwitch, web::SchemeBehaviour::kCorsEnabled);
  RegisterSchemesOfSwitch(runtime::kStreamingSchemesSwitch, web::SchemeBehaviour::kStreaming);
  RegisterSchemesOfSwitch(runtime::kTrustworthySchemesSwitch, web::SchemeBehaviour::kSecure);
  g_client = this;
  web::SetScriptMessageCodec(&message_codec_);
}

RendererClientCore::~RendererClientCore() {
  // The codec is a member of this object. The destructor's body runs before members are destroyed,
  // so the engine loses the pointer while it is still valid.
  web::SetScriptMessageCodec(nullptr);
  g_client = nullptr;
}

// static
RendererClientCore* RendererClientCore::Get() { return g_client; }

void RendererClientCore::RenderThreadStarted() {
  web::EnableRuntimeFeature(kEmbedderElementsFeature);
  web::RegisterScheme(web::SchemeBehaviour::kBypassingSecureContextCheck, content::kExtensionScheme);
  web::RegisterScheme(web::SchemeBehaviour::kExtension, content::kExtensionScheme);
  // The last argument is a mask of policy areas; with all bits set, the scheme is exempt in every
  // area.
  web::RegisterScheme(web::SchemeBehaviour::kCspBypassing, content::kExtensionScheme, kAllPolicyAreas);
  web::RegisterScheme(web::SchemeBehaviour::kDisplayIsolated, kBuiltinPageScheme);
  web::RegisterScheme(web::SchemeBehaviour::kDisplayIsolated, kBuiltinPagesScheme);
  RegisterSchemesOfSwitch(runtime::kFetchSchemesSwitch, web::SchemeBehaviour::kFetchApi);
  // The worker list is used twice: the constructor registers it for kServiceWorkerList, and this
  // line for kServiceWorkers. A change to how that switch is handled has to cover both places.
  RegisterSchemesOfSwitch(runtime::kWorkerSchemesSwitch, web::SchemeBehaviour::kServiceWorkers);
  RegisterSchemesOfSwitch(runtime::kCspExemptSchemesSwitch, web::SchemeBehaviour::kCspBypassing, kAllPolicyAreas);
  RegisterSchemesOfSwitch(runtime::kCodeCacheSchemesSwitch, web::SchemeBehaviour::kCodeCache);
  // Pages from files get service workers and the secure-context exemption only when this fuse is
  // on.
  if (fuses::kFileSchemePrivileges) {
    web::RegisterScheme(web::SchemeBehaviour::kServiceWorkers, kFileScheme);
    web::RegisterScheme(web::SchemeBehaviour::kBypassingSecureContextCheck, kFileScheme);
  }
  ApplyTaskbarIdentity();

  web::RendererIsolate* renderer_isolate = web::RendererIsolate::Current();
  // The isolate must exist before this method runs, since the bindings' data below is built on it;
  // a missing one ends the process here.
  CHECK(renderer_isolate);
  // The isolate is Node's, set up and disposed by its owner: the bindings only attach their data to it.
  isolate_data_ = std::make_unique<gin::PerIsolateData>(renderer_isolate->isolate());
}

void RendererClientCore::RenderThreadWillEnd() {
  // Wrappers and template caches let go of their handles while the isolate still runs tasks. The data stays
  // with the client: its observers hear that the isolate is gone only once its owner has disposed of it.
  if (isolate_data_) isolate_data_->NotifyIsolateWillBeDisposed();
}

void RendererClientCore::RenderFrameCreated(web::Frame& frame) {
  // This observer is given a reference to the client, so the client must outlive the frames it is
  // told of.
  frame.AddOwnedObserver(std::make_unique<FrameScriptObserver>(frame, *this));
  frame.AddOwnedObserver(std::make_unique<autofill::AutofillRendererAgent>(frame));
  frame.AddOwnedObserver(std::make_unique<FrameOriginPolicy>(frame));
  frame.AddOwnedObserver(std::make_unique<FrameCookieJar>(frame));
  // The world id is read from the frame's settings once, here, and is const in the handler,
  // whereas GetContext reads the setting on each call.
  frame.AddOwnedObserver(std::make_unique<RendererApiHandler>(frame, RuntimeWorldId(frame)));
}

// static
int RendererClientCore::RuntimeWorldId(const web::Frame& frame) {
  return frame.settings().context_isolation ? kIsolatedWorldId : kMainWorldId;
}

// static
v8::Local<v8::Context> RendererClientCore::GetContext(web::Frame& frame) {
  return frame.script_contexts().ExistingContext(RuntimeWorldId(frame));
}

// static
bool RendererClientCore::ShouldLoadScriptRuntime(web::Frame& frame) {
  const std::string& scheme = frame.url().scheme();
  // Documents of these two schemes skip the sub-frame test only. An extension page in a sub-frame
  // passes with script_runtime_in_sub_frames off, where an https page in the same place does not.
  const bool builtin_document = scheme == content::kExtensionScheme || scheme == content::kDevToolsScheme;
  if (!builtin_document && frame.parent() && !frame.settings().script_runtime_in_sub_frames) return false;
  // Tested last because it has to read a script property of the frame; the cheaper tests on scheme
  // and settings have settled many cases by then.
  return !IsWebViewFrame(frame);
}

// static
bool RendererClientCore::IsBuiltinExtensionOrigin(const net::Origin& origin) {
  // This engine's opaque origins keep nothing of what they were derived from, so none of them qualifies.
  return !origin.opaque() && origin.scheme() == content::kExtensionScheme && origin.host() == kBuiltinExtensionHost;
}

bool RendererClientCore::IsPluginHandledExternally(web::Frame& frame, const dom::Node& element, const net::Url& url,
                                                   const std::string& mime_type) {
  web::PluginDescription description;
  if (mime_type == runtime::kPdfViewerMimeType) {
    // The built-in extension's own frames are answered here, before any container is asked for.
    if (IsBuiltinExtensionOrigin(frame.origin())) return true;
    description.name = content::kPdfViewerPluginName;
    description.path = runtime::kPdfViewerPath;
    description.mime_types.push_back(
        {runtime::kPdfViewerMimeType, {runtime::kPdfViewerExtension}, runtime::kPdfViewerDescription});
    description.background_color = runtime::kPdfViewerBackgroundColor;
  }
  // For a type other than the viewer's, `description` is still empty at this point. The
  // container's answer is the method's result.
  return frame.plugins().CreateContainer(element, description);
}

bool RendererClientCore::OverrideCreatePlugin(web::Frame& frame, const web::PluginParams& params,
                                              std::unique_ptr<web::InternalViewerPlugin>* viewer) {
  // Tested before the plug-in setting, so the document viewer works even in a page whose plug-ins
  // are off.
  if (params.mime_type == runtime::kPdfViewerMimeType) {
    *viewer = std::make_unique<web::InternalViewerPlugin>(params);
    return true;
  }
  if (params.mime_type != runtime::kPluginPreferenceExemptMimeType && !frame.settings().plugins) {
    // True with a null viewer means "decided: show nothing", while the false below leaves the
    // choice to the engine. The caller must therefore look at both the result and the pointer.
    viewer->reset();
    return true;
  }
  return false;
}

// static
v8::Local<v8::Object> RendererClientCore::GetScriptableObject(web::Frame& frame, const dom::Node& element,
                                                              v8::Isolate* isolate) {
  // A frame without a container manager has shown no container, so there is no object to look for.
  if (!frame.plugins().has_container_manager()) return {};
  return frame.plugins().ScriptableObjectOf(element, isolate);
}

// static
bool RendererClientCore::IsWebViewFrame(web::Frame& frame) {
  // A top frame has no element around it, so the answer is no without touching any script context.
  if (!frame.parent()) return false;
  v8::Local<v8::Context> context = GetContext(frame);
  // Before the runtime world's context exists the mark cannot be read, and the answer is false. It
  // can change once the context is there, so ask after the context has been made.
  if (context.IsEmpty()) return false;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> element;
  // "frameElement" is null when the frame's parent is of another origin; that is no object, so
  // such a frame does not count as a web view. A getter that throws gives the same answer, and the
  // TryCatch keeps its exception from the page.
  if (!context->Global()->Get(context, Text(isolate, "frameElement")).ToLocal(&element) || !element->IsObject()) {
    return false;
  }
  v8::Local<v8::Value> mark;
  // An element without the mark gives undefined here, which fails IsTrue.
  return element.As<v8::Object>()->GetPrivate(context, WebViewMark(isolate)).ToLocal(&mark) && mark->IsTrue();
}

// Builds the API object in the main world, adds the isolated world's value when there is one, and
// passes the object as the only argument of the built-in script. It never becomes a property of
// the global here, so page code does not find it by name.
void RendererClientCore::SetupMainWorldOverrides(v8::Local<v8::Context> main_world_context, web::Frame& frame) {
  v8::Isolate* isolate = main_world_context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(main_world_context);
  // Own data properties: no setter of the main world's Object.prototype sees them go in.
  v8::Local<v8::Object> api = v8::Object::New(isolate);
  CHECK(api->CreateDataProperty(main_world_context, Text(isolate, kEmbedderElementNamesMethod),
                                NewFunction(main_world_context, &RunWithEmbedderElementNames))
            .FromMaybe(false));
  CHECK(api->CreateDataProperty(main_world_context, Text(isolate, kMarkAsWebViewMethod),
                                NewFunction(main_world_context, &MarkAsWebView))
            .FromMaybe(false));
  // With context isolation off, GetContext returns the main world's own context. The comparison
  // then skips the copy, as there is no second world to copy from.
  if (v8::Local<v8::Context> isolated = GetContext(frame); !isolated.IsEmpty() && isolated != main_world_context) {
    // When no value comes through, the property is left out altogether rather than set to
    // undefined.
    if (v8::Local<v8::Value> host = MainWorldHostOf(isolated, main_world_context); !host.IsEmpty()) {
      CHECK(api->CreateDataProperty(main_world_context, Text(isolate, kMainWorldHostKey), host).FromMaybe(false));
    }
  }
  // A failure of the script is logged there; the frame's set-up goes on.
  static_cast<void>(
      runtime::RunBuiltinScript(main_world_context, kMainWorldScriptId, {Text(isolate, kIsolatedApiParameter)}, {api}));
}

// static
void RendererClientCore::RunWithEmbedderElementNames(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                                     v8::Local<v8::Function> function) {
  v8::Local<v8::Context> context;
  // An object with no creation context ends the call quietly, and `function` is not run.
  if (!object->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  // Lives exactly as long as the call below: the embedder's names are allowed from here until the
  // block is left, also when `function` throws.
  web::EmbedderElementNameScope names;
  // Its exception, if any, goes on to the caller.
  static_cast<void>(function->Call(context, v8::Undefined(isolate), 0, nullptr));
}

// static
void RendererClientCore::MarkAsWebView(v8::Isolate* isolate, v8::Local<v8::Object> element) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The wrapper that was passed in is marked first, so it carries the mark even if one of the
  // returns below is taken.
  if (!element->SetPrivate(context, WebViewMark(isolate), v8::True(isolate)).FromMaybe(false)) return;
  // A mark made from one world only would miss the frame's own reading under context isolation: the element's
  // wrappers of the other world the runtime uses carry it too.
  dom::Node* node = web::NodeWrapperTable::NodeOf(element);
  v8::Local<v8::Context> element_context;
  // An object that wraps no DOM node has no counterparts in other worlds, so the single mark is
  // enough.
  if (!node || !element->GetCreationContext().ToLocal(&element_context)) return;
  web::FrameScriptContexts* contexts = web::FrameScriptContexts::FromContext(element_context);
  if (!contexts) return;
  // Each world has its own wrapper object for the same node, and a private value set on one is not
  // seen on the other. The wrapper passed in may come up again here; setting true twice changes
  // nothing.
  for (int world_id : {kMainWorldId, kIsolatedWorldId}) {
    v8::Local<v8::Context> world_context = contexts->ExistingContext(world_id);
    v8::Local<v8::Object> wrapper;
    // A world whose context does not exist yet is skipped, not created.
    if (world_context.IsEmpty() || !contexts->WrapperFor(world_id, *node).ToLocal(&wrapper)) continue;
    static_cast<void>(wrapper->SetPrivate(world_context, WebViewMark(isolate), v8::True(isolate)));
  }
}

// Works in the current context, so the caller must have entered the one `process` belongs to. Call
// it once per process object: a second call brings a new context id, which cannot replace the
// read-only one, and the CHECK ends the process.
void RendererClientCore::BindProcess(v8::Isolate* isolate, v8::Local<v8::Object> process, web::Frame& frame) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The counter goes up before use and is shared by all frames: with the switch value "7", the
  // first context gets "7-1" and the next "7-2".
  const std::string context_id = renderer_client_id_ + "-" + std::to_string(++next_context_number_);
  // Scripts can neither overwrite nor delete a property defined with these two attributes.
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete);
  CHECK(process
            ->DefineOwnProperty(context, Text(isolate, kIsMainFrameProperty),
                                v8::Boolean::New(isolate, frame.parent() == nullptr), read_only)
            .FromMaybe(false));
  CHECK(process
            ->DefineOwnProperty(context, Text(isolate, kContextIsolatedProperty),
                                v8::Boolean::New(isolate, frame.settings().context_isolation), read_only)
            .FromMaybe(false));
  CHECK(
      process
          ->DefineOwnProperty(context, Text(isolate, kContextIdProperty), Text(isolate, context_id.c_str()), read_only)
          .FromMaybe(false));
}

}  // namespace renderer
