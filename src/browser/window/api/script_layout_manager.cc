/*
 * Lets a script function decide a view's layout. MakeLayoutCallback binds the function into a
 * callback, and CalculateProposedLayout runs it whenever the toolkit asks for a proposal. Each run
 * enters the function's own context, passes it the size bounds as an object and reads its answer
 * back into a views::ProposedLayout. Exceptions and unusable answers do not reach the toolkit:
 * they yield an empty layout, or one with just the host size.
 */
#include "src/browser/window/api/script_layout_manager.h"

#include <node.h>

#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/ref_counted_persistent.h"
#include "src/browser/window/api/view.h"

namespace api {

namespace {

using FunctionHolder = scoped_refptr<binding::RefCountedPersistent<v8::Function>>;

// With a width bound of 300 and no height bound, the function sees the integer 300 and
// kUnboundedExtent.
v8::Local<v8::Value> ExtentToScript(v8::Isolate* isolate, const gfx::SizeBound& bound) {
  if (bound.is_bounded()) return v8::Integer::New(isolate, bound.value());
  return v8::Number::New(isolate, kUnboundedExtent);
}

// One element of the layouts array; false when it names no live view.
bool ReadChildLayout(v8::Isolate* isolate, v8::Local<v8::Value> value, views::ChildLayout* out) {
  if (!value->IsObject()) return false;
  binding::Dictionary child(isolate, value.As<v8::Object>());
  View* view = nullptr;
  // A wrapper can outlive its engine view, so a successful conversion is not enough: the toolkit
  // needs a view that still exists.
  if (!child.Get(kChildLayoutViewKey, &view) || !view->view()) return false;
  out->child_view = view->view();
  // Both keys are optional. Their results are ignored, and a key that cannot be read leaves the
  // field to views::ChildLayout's default.
  child.Get(kChildLayoutBoundsKey, &out->bounds);
  child.Get(kChildLayoutVisibleKey, &out->visible);
  return true;
}

// The function's answer; the empty layout for an answer it cannot use.
views::ProposedLayout ReadProposedLayout(v8::Isolate* isolate, v8::Local<v8::Value> result) {
  views::ProposedLayout layout;
  if (!result->IsObject()) return layout;
  binding::Dictionary answer(isolate, result.As<v8::Object>());
  // The size is required: without it the children are not even looked at.
  if (!answer.Get(kLayoutSizeKey, &layout.host_size)) return layout;
  v8::Local<v8::Value> children;
  if (!answer.Get(kChildLayoutsKey, &children) || !children->IsArray()) return layout;
  v8::Local<v8::Array> array = children.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<views::ChildLayout> child_layouts;
  // The length is read anew each round, because getters run by the previous element may have
  // changed the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    views::ChildLayout child_layout;
    // One unusable element spoils the list; the host keeps its size.
    if (!array->Get(context, i).ToLocal(&element) || !ReadChildLayout(isolate, element, &child_layout)) return layout;
    child_layouts.push_back(child_layout);
  }
  // Set only after each element was read, so a list whose second of three entries is unusable
  // yields the host size and no children, never the first child alone.
  layout.child_layouts = std::move(child_layouts);
  return layout;
}

views::ProposedLayout RunLayoutFunction(v8::Isolate* isolate, const FunctionHolder& holder,
                                        const gfx::SizeBounds& size_bounds) {
  // The toolkit calls this from outside script, so the isolate's lock and a handle scope must be
  // in place before the first handle is made.
  binding::Locker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> function = holder->GetHandle(isolate);
  v8::Local<v8::Context> context;
  // The function's own context is used, as none need be current when a layout runs.
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) return {};
  binding::MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                                     v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);

  // Whatever throws from here on (the function, a getter of its answer) is caught before the toolkit's code
  // continues: in the script runtime's callback scope, which reports it as uncaught, elsewhere silently.
  std::optional<node::CallbackScope> callback_scope;
  // Declared after the context scope and therefore destroyed before it: the exception is dealt
  // with while the context is still entered.
  std::optional<v8::TryCatch> try_catch;
  if (node::GetCurrentEnvironment(context)) {
    callback_scope.emplace(isolate, v8::Object::New(isolate), node::async_context{0, 0});
  } else {
    try_catch.emplace(isolate);
  }

  v8::Local<v8::Object> argument = v8::Object::New(isolate);
  // FromMaybe(false) turns a failed definition into an ordinary false, so the function is not
  // called with half an argument.
  if (!argument
           ->CreateDataProperty(context, gin::StringToSymbol(isolate, kLayoutWidthKey),
                                ExtentToScript(isolate, size_bounds.width()))
           .FromMaybe(false) ||
      !argument
           ->CreateDataProperty(context, gin::StringToSymbol(isolate, kLayoutHeightKey),
                                ExtentToScript(isolate, size_bounds.height()))
           .FromMaybe(false)) {
    return {};
  }
  v8::Local<v8::Value> arguments[] = {argument};
  v8::Local<v8::Value> result;
  // An empty result means that the function threw; the scope chosen above deals with the exception
  // on return.
  if (!function->Call(context, function, 1, arguments).ToLocal(&result)) return {};
  return ReadProposedLayout(isolate, result);
}

}  // namespace

ScriptLayoutManager::ScriptLayoutManager(LayoutCallback callback) : callback_(std::move(callback)) {}

ScriptLayoutManager::~ScriptLayoutManager() = default;

// static
ScriptLayoutManager::LayoutCallback ScriptLayoutManager::MakeLayoutCallback(v8::Isolate* isolate,
                                                                            v8::Local<v8::Function> function) {
  // The callback's copies share one reference-counted handle, and the function lives as long as
  // the last of them. The isolate is bound as a plain pointer and must outlive them all.
  return base::BindRepeating(&RunLayoutFunction, isolate,
                             binding::RefCountedPersistent<v8::Function>::Create(isolate, function));
}

views::ProposedLayout ScriptLayoutManager::CalculateProposedLayout(const gfx::SizeBounds& size_bounds) const {
  // A copy: the function may replace this manager, and the copy keeps the function alive meanwhile.
  const LayoutCallback callback = callback_;
  return callback.Run(size_bounds);
}

}  // namespace api
