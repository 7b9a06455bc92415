/*
 * Lets script build and arrange a tree of engine views. Each object wraps one engine view and
 * observes it; when the engine deletes that view, the pointer is cleared and later calls do
 * nothing or return empty values. The object also keeps its own ordered list of children, whose
 * handles hold the child script objects while they are attached, so adding, moving and removing
 * must update the engine tree and this list together. Observer notices drop entries when a child
 * leaves by another route.
 */
#include "src/browser/window/api/view.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/views/layout/flex_layout.h"
#include "src/binding/class_constructor.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/layout_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/util/color_util.h"
#include "src/browser/window/api/script_layout_manager.h"

namespace api {

namespace {

// A new flex layout from the options; each option is applied only when it is an own property that converts.
std::unique_ptr<views::FlexLayout> MakeFlexLayout(binding::Dictionary& options) {
  // An empty options object gives a layout with the engine's defaults, as setters run only for
  // keys that were found.
  auto layout = std::make_unique<views::FlexLayout>();
  views::LayoutOrientation orientation;
  if (options.Get(kOrientationKey, &orientation)) layout->SetOrientation(orientation);
  views::LayoutAlignment alignment;
  if (options.Get(kMainAxisAlignmentKey, &alignment)) layout->SetMainAxisAlignment(alignment);
  // The variable is shared with the main axis, but its value is used only after this Get has
  // succeeded, so the main axis setting cannot leak into the cross axis. The flag below is reused
  // on the same terms.
  if (options.Get(kCrossAxisAlignmentKey, &alignment)) layout->SetCrossAxisAlignment(alignment);
  gfx::Insets interior_margin;
  if (options.Get(kInteriorMarginKey, &interior_margin)) layout->SetInteriorMargin(interior_margin);
  int32_t minimum_cross_axis_size = 0;
  if (options.Get(kMinimumCrossAxisSizeKey, &minimum_cross_axis_size)) {
    layout->SetMinimumCrossAxisSize(minimum_cross_axis_size);
  }
  bool flag = false;
  if (options.Get(kCollapseMarginsKey, &flag)) layout->SetCollapseMargins(flag);
  if (options.Get(kIncludeHostInsetsKey, &flag)) layout->SetIncludeHostInsetsInLayout(flag);
  if (options.Get(kIgnoreDefaultMainAxisMarginsKey, &flag)) layout->SetIgnoreDefaultMainAxisMargins(flag);
  views::FlexAllocationOrder order;
  if (options.Get(kFlexAllocationOrderKey, &order)) layout->SetFlexAllocationOrder(order);
  return layout;
}

}  // namespace

// The address of this object is the key under which each isolate caches the class template.
gin::WrapperInfo View::kWrapperInfo;

// static
v8::Local<v8::FunctionTemplate> View::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  // One template per isolate: building another would make a second, unrelated class, and objects
  // of the first would fail instanceof checks against it.
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&View::New));
  class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
  BuildPrototype(isolate, class_template);
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
v8::Local<v8::Function> View::GetConstructor(v8::Isolate* isolate) {
  // Ends the process if the function cannot be created. V8 returns the same function for the same
  // template and context, so repeated calls do not multiply the class.
  return GetClassTemplate(isolate)->GetFunction(isolate->GetCurrentContext()).ToLocalChecked();
}

// static
View* View::Create(v8::Isolate* isolate) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object;
  // Runs the script constructor without arguments, so the object is set up through New just as if
  // script had created it. Null is returned when construction throws.
  if (!GetConstructor(isolate)->NewInstance(context, 0, nullptr).ToLocal(&object)) return nullptr;
  View* view = nullptr;
  if (!binding::ConvertFromScript(isolate, object, &view)) return nullptr;
  // The handles made here end with the scope; the raw pointer that leaves keeps nothing alive.
  return view;
}

// static
void View::BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetClassName(gin::StringToSymbol(isolate, kViewClassName));
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kViewClassName)
      .SetMethod(kAddChildViewName, &View::AddChildViewAt)
      .SetMethod(kRemoveChildViewName, &View::RemoveChildView)
      .SetProperty(kChildrenName, &View::GetChildren)
      .SetMethod(kSetBoundsName, &View::SetBounds)
      .SetMethod(kGetBoundsName, &View::GetBounds)
      .SetMethod(kSetBackgroundColorName, &View::SetBackgroundColor)
      .SetMethod(kSetLayoutName, &View::SetLayout)
      .SetMethod(kSetVisibleName, &View::SetVisible)
      .Build();
}

// static
binding::ScriptWrapperBase* View::New(binding::CallArguments* args) {
  auto* view = new View(new views::View());
  view->AttachWrapperFromArgs(args);
  return view;
}

View::View(views::View* view) : view_(view) {
  CHECK(view_);
  // Tells the toolkit that a parent view must not delete this one along with its children;
  // deletion is left to the destructor below.
  view_->set_owned_by_client();
  view_->AddObserver(this);
}

View::~View() {
  // The pointer is already null when the engine deleted the view first; there is then no observer
  // to remove and nothing to delete.
  if (view_) {
    view_->RemoveObserver(this);
    // Forgotten first: deleting it tells its parent's object, which must not find this one half gone.
    if (owns_view_) delete std::exchange(view_, nullptr);
  }
  children_.clear();
}

void View::AddChildViewAt(View* child, binding::CallArguments* args) {
  if (!view_) return;
  views::View* child_view = child->view();
  // Adding it here would make a cycle: the child is this view or one of its ancestors.
  if (child_view && child_view->Contains(view_)) return args->ThrowErrorMessage(kViewCycleMessage);
  // A child without an engine view has nothing to add.
  if (!child_view) return;
  // Without a usable index the child goes to the end. A given one is limited to the child count:
  // with 3 children, 10 becomes 3, which also appends.
  size_t index = children_.size();
  uint32_t given_index = 0;
  if (args->GetNext(&given_index)) index = std::min<size_t>(given_index, children_.size());

  // A view that is already a child here is only moved; inserting it would leave two entries for it
  // in the list.
  if (child_view->parent() == view_) return ReorderChildView(child, index);
  children_.insert(children_.begin() + static_cast<ptrdiff_t>(index),
                   ChildEntry{child_view, v8::Global<v8::Object>(args->isolate(), child->GetWrapper())});
  // The toolkit takes it out of a previous parent first; that parent's object drops its entry then.
  view_->AddChildViewAt(child_view, index);
}

void View::ReorderChildView(View* child, size_t index) {
  views::View* child_view = child->view();
  view_->ReorderChildView(child_view, index);
  auto found = std::find_if(children_.begin(), children_.end(),
                            [child_view](const ChildEntry& entry) { return entry.child_view == child_view; });
  if (found == children_.end()) return;
  // Limited to the last position, because moving does not lengthen the list: with 3 children an
  // index of 3 becomes 2. The list cannot be empty here, as the child was found in it.
  const size_t target = std::min(index, children_.size() - 1);
  const size_t current = static_cast<size_t>(found - children_.begin());
  if (current < target) {
    // Moving towards the end shifts those between one place forward: in A B C D, moving A to 2
    // gives B C A D.
    std::rotate(found, found + 1, children_.begin() + static_cast<ptrdiff_t>(target) + 1);
  } else if (current > target) {
    // Moving towards the front shifts them back instead: in A B C D, moving D to 1 gives A D B C.
    std::rotate(children_.begin() + static_cast<ptrdiff_t>(target), found, found + 1);
  }
}

void View::RemoveChildView(View* child) {
  if (!view_) return;
  views::View* child_view = child->view();
  if (!child_view) return;
  auto found = std::find_if(children_.begin(), children_.end(),
                            [child_view](const ChildEntry& entry) { return entry.child_view == child_view; });
  // A view that is not a child of this one is ignored without an error.
  if (found == children_.end()) return;
  // The entry goes first, so the child-removed notice that follows finds nothing to erase.
  children_.erase(found);
  view_->RemoveChildView(child_view);
}

std::vector<v8::Local<v8::Value>> View::GetChildren() {
  std::vector<v8::Local<v8::Value>> children;
  children.reserve(children_.size());
  // Script gets a new list each time, so changing it does not change the children.
  for (const ChildEntry& entry : children_) children.push_back(entry.child_object.Get(isolate()));
  return children;
}

void View::SetBounds(const gfx::Rect& bounds) {
  if (view_) view_->SetBoundsRect(bounds);
}

gfx::Rect View::GetBounds() { return view_ ? view_->bounds() : gfx::Rect(); }

void View::SetBackgroundColor(binding::CallArguments* args) { SetViewBackgroundColor(OptionalColorArgument(args)); }

// static
std::optional<uint32_t> View::OptionalColorArgument(binding::CallArguments* args) {
  std::string text;
  // A missing argument or one that is not text clears the color rather than throwing.
  if (!args->GetNext(&text)) return std::nullopt;
  return binding::util::ParseCssColor(text);
}

void View::SetViewBackgroundColor(std::optional<uint32_t> color) {
  if (view_) view_->SetBackgroundColor(color);
}

void View::SetLayout(v8::Local<v8::Object> options_object) {
  if (!view_) return;
  binding::Dictionary options(isolate(), options_object);
  v8::Local<v8::Function> layout_function;
  // A layout function takes precedence: when one is given, the flex options in the same object are
  // not read.
  if (options.Get(kLayoutFunctionKey, &layout_function)) {
    view_->SetLayoutManager(
        std::make_unique<ScriptLayoutManager>(ScriptLayoutManager::MakeLayoutCallback(isolate(), layout_function)));
    return;
  }
  view_->SetLayoutManager(MakeFlexLayout(options));
}

void View::SetVisible(bool visible) {
  if (view_) view_->SetVisible(visible);
}

void View::OnViewBoundsChanged(views::View* observed_view) {
  // The result of the event is not used, so preventing it does not undo the new bounds.
  binding::EmitPreventableEvent(isolate(), this, kBoundsChangedEventName);
}

// From here on the destructor neither removes the observer nor deletes the view.
void View::OnViewIsDeleting(views::View* observed_view) { view_ = nullptr; }

void View::OnChildViewRemoved(views::View* observed_view, views::View* child) {
  // Covers a child that leaves without RemoveChildView, such as one added to another parent. After
  // RemoveChildView there is no entry left and this does nothing.
  std::erase_if(children_, [child](const ChildEntry& entry) { return entry.child_view == child; });
}

void InitializeViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                          v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // GetConstructor takes the isolate's current context, so the given one must be entered first.
  v8::Context::Scope context_scope(context);
  binding::ModuleExports(exports, context).Set(kViewClassName, View::GetConstructor(isolate).As<v8::Value>());
}

}  // namespace api
