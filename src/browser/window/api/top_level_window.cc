/*
 * Joins a script object to the native window it owns: the constructor creates and observes the
 * native window, New then binds the wrapper and only after that applies the remaining options.
 * Native notifications arrive through the observer methods and leave as script events, with a
 * listener's veto handed back through the prevent flag. Closing takes two steps, since OnClosed
 * detaches the wrapper and posts this object's deletion, and the destructor in turn posts the
 * deletion of the native window. The map of all windows, keyed by id, serves every lookup from an
 * id or a native window back to an object.
 */
#include "src/browser/window/api/top_level_window.h"

#include <node.h>
#include <node_buffer.h>

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/class_constructor.h"
#include "src/binding/converter.h"
#include "src/binding/destroyable.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/module_exports.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/window/api/base_window_names.h"
#include "src/browser/window/api/page_view.h"
#include "src/browser/window/api/view.h"
#include "src/browser/window/platform_window_options.h"

namespace api {

namespace {

// Incremented before use, so the first window gets 1; ScriptObjectOf relies on 0 meaning that a
// native window has no id.
int32_t g_next_id = 0;

// The all-windows map: made when the first window binds its wrapper, never destroyed (its entries go with
// their objects, and every window leaves it when it closes or is deleted).
binding::KeyWeakMap<int32_t>* g_all_windows = nullptr;

// The closure runs on the calling thread in a later task, once the current one has returned, so it
// may delete objects whose methods are still on the stack now.
void PostToCurrentThread(base::OnceClosure closure) {
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(closure));
}

// A window-message word as the 8 little-endian bytes of a buffer; empty when no buffer can be made.
v8::Local<v8::Value> WordBuffer(v8::Isolate* isolate, uint64_t word) {
  char bytes[8];
  // Shifting puts the low byte first whatever the machine's own byte order: the word 0x0201 gives
  // 01, 02 and six zero bytes.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::Copy(isolate, bytes, sizeof(bytes)).ToLocal(&buffer)) return v8::Null(isolate);
  return buffer;
}

// Runs a hook as a top-level callback of the script runtime: an exception it throws is handled as an uncaught
// one, and its result is ignored.
void RunHook(v8::Isolate* isolate, v8::Local<v8::Function> hook, v8::Local<v8::Value> w, v8::Local<v8::Value> l) {
  v8::Local<v8::Context> context;
  // A function without a living context, or one whose context has no script environment, is
  // skipped silently. The caller must have a handle scope open, as this function makes handles
  // without opening its own.
  if (!hook->GetCreationContext().ToLocal(&context) || !node::GetCurrentEnvironment(context)) return;
  v8::Context::Scope context_scope(context);
  // This outer scope makes the MakeCallback below a nested call, so the pending ticks and promise
  // jobs are handled when this scope closes and not inside the inner call. Locals are destroyed in
  // reverse order, so it closes after the guard and while the context is still entered.
  node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0});
  binding::MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                                     v8::MicrotasksScope::kRunMicrotasks);
  v8::Local<v8::Value> arguments[] = {w, l};
  (void)node::MakeCallback(isolate, hook, hook, 2, arguments, {0, 0});
}

}  // namespace

gin::WrapperInfo TopLevelWindow::kWrapperInfo;

TopLevelWindow::TopLevelWindow(v8::Isolate* isolate, binding::Dictionary& options) : isolate_(isolate) {
  DCHECK_ON_MAIN_THREAD();
  // Needed before the wrapper is bound, because AttachWrapper files the object under this id.
  set_id(++g_next_id);

  v8::Local<v8::Value> parent_value;
  TopLevelWindow* parent = nullptr;
  // A missing parent, or a value that is not a living window object, leaves the pointer null and
  // the window is created without a parent. The handle is strong, so a parent's script object is
  // not collected while this window refers to it.
  if (options.Get(kParentOption, &parent_value) && binding::ConvertFromScript(isolate, parent_value, &parent)) {
    parent_.Reset(isolate, parent_value.As<v8::Object>());
  }

  // An offscreen window never has a standard frame.
  binding::Dictionary web_preferences;
  bool offscreen = false;
  if (options.Get(kWebPreferencesOptionKey, &web_preferences) && web_preferences.Get(kOffscreenOption, &offscreen) &&
      offscreen) {
    // Overrides whatever the script passed, and has to happen before PlatformWindow::Create, which
    // receives this same dictionary.
    options.Set(browser::kFrameOption, false);
  }

  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  CHECK(process_object) << "windows are made in the main process, while its root object lives";
  window_ = browser::PlatformWindow::Create(process_object->window_list(), options,
                                            parent ? parent->GetPlatformWindow() : nullptr);
  // No wrapper is bound yet, so an Emit caused by a notification between here and AttachWrapper
  // emits nothing and returns false.
  window_->AddObserver(this);

  // The handle keeps the view's script object alive while the native window shows the view. If no
  // view can be made, the window simply opens without one.
  if (View* content_view = View::Create(isolate)) {
    content_view_.Reset(isolate, content_view->GetWrapper());
    window_->SetContentView(content_view->view());
  }

  v8::Local<v8::Value> icon;
  if (options.Get(kIconOption, &icon)) SetIconFromValue(icon);
}

TopLevelWindow::~TopLevelWindow() {
  DCHECK_ON_MAIN_THREAD();
  // Taken only when the object is deleted while its native window is still open. The observer is
  // removed afterwards, so the closing notification can still arrive here.
  if (window_ && !window_->IsClosed()) window_->CloseImmediately();
  // Everything in this block must happen before window_ is moved into the posted task, which
  // leaves it null. The task's empty function takes the pointer by value, and the native window is
  // deleted when that parameter goes away.
  if (window_) {
    window_->RemoveObserver(this);
    // The content view, the menu and the buttons' clicks are this object's script side; the native window,
    // whose deletion may come after the script engine has gone, must not keep them.
    window_->SetContentView(nullptr);
    window_->SetMenu(nullptr);
    window_->DropThumbarClickHandlers();
    // Never inside the native window's own notification: after the current task.
    PostToCurrentThread(base::BindOnce([](std::unique_ptr<browser::PlatformWindow>) {}, std::move(window_)));
  }
  self_.Reset();
  // Tasks queued by EmitSoon then find a null pointer and do nothing.
  weak_factory_.InvalidateWeakPtrs();
  parent_.Reset();
  menu_.Reset();
  content_view_.Reset();
  message_hooks_.clear();
  // After an ordinary close the entry has gone already; this covers an object deleted without
  // OnClosed. The map is null if no window ever bound its wrapper.
  if (g_all_windows) g_all_windows->Remove(id());
}

// static
v8::Local<v8::FunctionTemplate> TopLevelWindow::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  // The address of kWrapperInfo is the cache key, so later calls in the same isolate get the same
  // template back.
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&TopLevelWindow::New));
  // Inheritance and members have to be in place before the first GetFunction on the template,
  // since a template must not change once it has been instantiated.
  class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
  BuildPrototype(isolate, class_template);
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
binding::ScriptWrapperBase* TopLevelWindow::New(binding::CallArguments* args) {
  binding::Dictionary options = OptionsFromArguments(args);
  auto* window = new TopLevelWindow(args->isolate(), options);
  // Comes after construction because AttachWrapper needs the id and the native window, and before
  // the options are applied so that a notification they trigger finds a wrapper to emit on.
  window->AttachWrapperFromArgs(args);
  window->InitNativeWindowFromOptions(options);
  return window;
}

// static
binding::Dictionary TopLevelWindow::OptionsFromArguments(binding::CallArguments* args) {
  binding::Dictionary options;
  v8::Local<v8::Value> first = args->PeekNext();
  // The argument is only peeked at until it proves usable, and consumed just then. With 5 as first
  // argument the options are empty and 5 remains the next argument.
  if (!first.IsEmpty() && first->IsObject() && binding::ConvertFromScript(args->isolate(), first, &options)) {
    args->Skip();
    return options;
  }
  return binding::Dictionary::CreateEmpty(args->isolate());
}

void TopLevelWindow::InitNativeWindowFromOptions(binding::Dictionary& options) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // Without an application object the default title is the empty string.
  window_->InitFromOptions(options, application ? application->GetName() : std::string());
}

// Makes the object findable from its native window, by id and from its parent. A parent that is no
// longer alive is passed over, and the child is then listed nowhere as a child.
void TopLevelWindow::AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  AttachAsUserData(window_.get());
  if (!g_all_windows) g_all_windows = new binding::KeyWeakMap<int32_t>();
  g_all_windows->Set(isolate, id(), wrapper);
  ScriptWrapperBase::AttachWrapper(isolate, wrapper);
  if (TopLevelWindow* parent = GetParent()) parent->child_windows_.Set(isolate, id(), wrapper);
  // The maps hold their entries weakly, so this strong handle is what keeps an open window from
  // being collected when the script drops its last reference. It is held until the destructor
  // runs.
  self_.Reset(isolate, wrapper);
}

// static
TopLevelWindow* TopLevelWindow::FromId(v8::Isolate* isolate, int32_t id) {
  if (!g_all_windows) return nullptr;
  // The local scope is enough because only a plain pointer leaves it. The caller does not own that
  // pointer, and it is valid only until the window object is deleted.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object;
  if (!g_all_windows->Get(isolate, id).ToLocal(&object)) return nullptr;
  TopLevelWindow* window = nullptr;
  return binding::ConvertFromScript(isolate, object, &window) ? window : nullptr;
}

// static
v8::Local<v8::Value> TopLevelWindow::ScriptObjectOf(v8::Isolate* isolate, browser::PlatformWindow* window) {
  const int32_t id = binding::IdTrackedObjectBase::GetIdFromWrappedClass(window);
  TopLevelWindow* found = id ? FromId(isolate, id) : nullptr;
  if (!found || found->GetWrapper().IsEmpty()) return v8::Null(isolate);
  return found->GetWrapper();
}

// static
v8::Local<v8::Value> TopLevelWindow::FromIdForScript(v8::Isolate* isolate, int32_t id) {
  TopLevelWindow* window = FromId(isolate, id);
  if (!window) return v8::Null(isolate);
  return window->GetWrapper();
}

// static
v8::Local<v8::Value> TopLevelWindow::GetAllForScript(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Object>> windows;
  // Before the first window exists there is no map, and the script gets an empty list.
  if (g_all_windows) windows = g_all_windows->Values(isolate);
  return binding::ConvertToScript(isolate, windows);
}

TopLevelWindow* TopLevelWindow::GetParent() const {
  if (parent_.IsEmpty()) return nullptr;
  TopLevelWindow* parent = nullptr;
  // The handle may outlast the parent's C++ object; the conversion then fails and the answer is
  // null, as if there were no parent.
  return binding::ConvertFromScript(isolate_, parent_.Get(isolate_), &parent) ? parent : nullptr;
}

void TopLevelWindow::RemoveFromParentsChildren() {
  if (TopLevelWindow* parent = GetParent()) parent->child_windows_.Remove(id());
}

// Returns a snapshot, so later changes to child_windows_ do not disturb a caller's loop. Children
// whose wrapper no longer leads to an object are left out.
std::vector<TopLevelWindow*> TopLevelWindow::GetChildWindowObjects() {
  v8::HandleScope scope(isolate_);
  std::vector<TopLevelWindow*> children;
  for (v8::Local<v8::Object> child_object : child_windows_.Values(isolate_)) {
    TopLevelWindow* child = nullptr;
    if (binding::ConvertFromScript(isolate_, child_object, &child)) children.push_back(child);
  }
  return children;
}

// Only the pointer to the name is stored, so it must outlive the task, as a string constant does.
// An event still queued when the window closes is dropped, because OnClosed invalidates the weak
// pointers.
void TopLevelWindow::EmitSoon(const char* name) {
  PostToCurrentThread(base::BindOnce(
      [](base::WeakPtr<TopLevelWindow> window, const char* name) {
        if (!window) return;
        v8::HandleScope scope(window->isolate_);
        window->Emit(name);
      },
      weak_factory_.GetWeakPtr(), name));
}

void TopLevelWindow::CloseImmediately() {
  if (window_ && !window_->IsClosed()) window_->CloseImmediately();
}

void TopLevelWindow::OnWillClose(bool* prevent) {
  // The flag is only ever raised, never cleared, so a veto already set by someone else stands.
  if (Emit(window_names::kCloseEvent)) *prevent = true;
}

void TopLevelWindow::OnClosed() {
  weak_factory_.InvalidateWeakPtrs();
  if (g_all_windows) g_all_windows->Remove(id());
  window_->RemoveObserver(this);

  v8::HandleScope scope(isolate_);
  // Taken before the wrapper is detached, since Emit does nothing afterwards; the closed event
  // therefore goes straight to this handle through EmitEvent. Its listeners already find the
  // window missing from the id map.
  v8::Local<v8::Object> self = self_.IsEmpty() ? v8::Local<v8::Object>() : self_.Get(isolate_);
  // From here on the script object counts as destroyed; it stays alive through the self handle until this
  // object is deleted.
  DetachWrapper();
  if (!self.IsEmpty()) {
    gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
    if (!event.IsEmpty()) binding::EmitEvent(isolate_, self, window_names::kClosedEvent, event.ToV8());
  }
  // Looks the parent up through parent_, which must therefore still be set at this point.
  RemoveFromParentsChildren();
  // The native children stay open without a parent; their objects follow.
  for (TopLevelWindow* child : GetChildWindowObjects()) child->parent_.Reset();
  PostToCurrentThread(GetDestroyClosure());
}

void TopLevelWindow::OnEndSession() { Emit(window_names::kSessionEndEvent); }
// Blur and focus are posted while the other notifications emit at once, so their order can differ
// from the native one: a focus followed by a show in the same task reaches listeners as show, then
// focus.
void TopLevelWindow::OnBlur() { EmitSoon(window_names::kBlurEvent); }
void TopLevelWindow::OnFocus() { EmitSoon(window_names::kFocusEvent); }
void TopLevelWindow::OnShow() { Emit(window_names::kShowEvent); }
void TopLevelWindow::OnHide() { Emit(window_names::kHideEvent); }
void TopLevelWindow::OnMaximize() { Emit(window_names::kMaximizeEvent); }
void TopLevelWindow::OnUnmaximize() { Emit(window_names::kUnmaximizeEvent); }
void TopLevelWindow::OnMinimize() { Emit(window_names::kMinimizeEvent); }
void TopLevelWindow::OnRestore() { Emit(window_names::kRestoreEvent); }

// Listeners receive the proposed bounds first and then an object naming the dragged edge.
void TopLevelWindow::OnWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> details = v8::Object::New(isolate_);
  (void)details->Set(isolate_->GetCurrentContext(), gin::StringToV8(isolate_, window_names::kResizeEdgeKey),
                     binding::ConvertToScript(isolate_, edge));
  if (Emit(window_names::kWillResizeEvent, new_bounds, details)) *prevent = true;
}

void TopLevelWindow::OnResize() { Emit(window_names::kResizeEvent); }
void TopLevelWindow::OnResized() { Emit(window_names::kResizedEvent); }

void TopLevelWindow::OnWillMove(const gfx::Rect& new_bounds, bool* prevent) {
  if (Emit(window_names::kWillMoveEvent, new_bounds)) *prevent = true;
}

void TopLevelWindow::OnMove() { Emit(window_names::kMoveEvent); }
void TopLevelWindow::OnMoved() { Emit(window_names::kMovedEvent); }
void TopLevelWindow::OnEnterFullScreen() { Emit(window_names::kEnterFullScreenEvent); }
void TopLevelWindow::OnLeaveFullScreen() { Emit(window_names::kLeaveFullScreenEvent); }
void TopLevelWindow::OnEnterPageFullScreen() { Emit(window_names::kEnterPageFullScreenEvent); }
void TopLevelWindow::OnLeavePageFullScreen() { Emit(window_names::kLeavePageFullScreenEvent); }

void TopLevelWindow::OnAlwaysOnTopChanged() {
  // Listeners get true for every level other than 0, a negative one included.
  Emit(window_names::kAlwaysOnTopChangedEvent, window_->GetZOrderLevel() != 0);
}

void TopLevelWindow::OnAppCommand(const std::string& command_name) {
  Emit(window_names::kAppCommandEvent, command_name);
}

void TopLevelWindow::OnSystemContextMenu(int x, int y, bool* prevent) {
  v8::HandleScope scope(isolate_);
  if (Emit(window_names::kSystemContextMenuEvent, gfx::Point(x, y))) *prevent = true;
}

void TopLevelWindow::OnWindowMessage(uint32_t message, uintptr_t w, intptr_t l) {
  // Messages without a hook return here, before any script handle is made.
  const auto found = message_hooks_.find(message);
  if (found == message_hooks_.end()) return;
  // The reference keeps the hook alive while it runs, even when it unhooks itself.
  scoped_refptr<binding::RefCountedPersistent<v8::Function>> hook = found->second;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Function> function = hook->GetHandle(isolate_);
  if (function.IsEmpty()) return;
  // Both words become 64 bits wide whatever the pointer size: w is filled with zeros, while l
  // keeps its sign, so -1 arrives as eight 0xFF bytes.
  RunHook(isolate_, function, WordBuffer(isolate_, w), WordBuffer(isolate_, static_cast<uint64_t>(l)));
}

void InitializeBaseWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> constructor =
      TopLevelWindow::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked();
  // The two lookups are set on the constructor function itself, so scripts call them on the class
  // and not on a window.
  binding::Dictionary statics(isolate, constructor);
  statics.SetMethod(kFromIdFunctionName, &TopLevelWindow::FromIdForScript);
  statics.SetMethod(kGetAllWindowsFunctionName, &TopLevelWindow::GetAllForScript);
  binding::ModuleExports(exports, context).Set(kBaseWindowClassName, constructor.As<v8::Value>());
}

}  // namespace api
