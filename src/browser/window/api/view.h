#pragma once

// The view module: `View`, the script object around one view of the toolkit (its engine view). Scripts nest
// views, place them, colour them, show or hide them, and choose how a view lays out its children: a flex
// layout configured by an options object, or a layout function written in script (see
// script_layout_manager.h). Every window's content view is one; the image view and the web-contents view
// derive from it.
//
// Ownership. The wrapper owns the object (ScriptWrapperBase); the object observes its engine view from
// construction on and, when it owns it (every class but the web-contents view), deletes it with itself. Every
// engine view here is marked as owned by its client, so a parent view never deletes it. A parent's child list
// holds its children's script objects, so a child lives at least as long as it is a child; the list and the
// engine view's children change together, through the members and the toolkit's child-removed notice.
//
// An engine view deleted elsewhere (a page that goes takes its view with it) leaves the object without one:
// from then on the members that act on the engine view do nothing and the bounds read as all zeros.
//
// Main thread only.

#include <v8.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/gin/wrapper_info.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/views/view.h"
#include "engine/ui/views/view_observer.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/script_wrapper_base.h"

namespace api {

// The script-visible names (docs/api.md).
inline constexpr char kViewClassName[] = "View";
inline constexpr char kAddChildViewName[] = "addChildView";
inline constexpr char kRemoveChildViewName[] = "removeChildView";
inline constexpr char kChildrenName[] = "children";
inline constexpr char kSetBoundsName[] = "setBounds";
inline constexpr char kGetBoundsName[] = "getBounds";
inline constexpr char kSetBackgroundColorName[] = "setBackgroundColor";
inline constexpr char kSetLayoutName[] = "setLayout";
inline constexpr char kSetVisibleName[] = "setVisible";
inline constexpr char kBoundsChangedEventName[] = "bounds-changed";
// The flex layout's options.
inline constexpr char kOrientationKey[] = "orientation";
inline constexpr char kMainAxisAlignmentKey[] = "mainAxisAlignment";
inline constexpr char kCrossAxisAlignmentKey[] = "crossAxisAlignment";
inline constexpr char kInteriorMarginKey[] = "interiorMargin";
inline constexpr char kMinimumCrossAxisSizeKey[] = "minimumCrossAxisSize";
inline constexpr char kCollapseMarginsKey[] = "collapseMargins";
inline constexpr char kIncludeHostInsetsKey[] = "includeHostInsetsInLayout";
inline constexpr char kIgnoreDefaultMainAxisMarginsKey[] = "ignoreDefaultMainAxisMargins";
inline constexpr char kFlexAllocationOrderKey[] = "flexAllocationOrder";

// Thrown when a view is added to itself or to one of its descendants.
inline constexpr char kViewCycleMessage[] = "Cannot add a view to its own descendant";

void InitializeViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                          void* priv);

class View : public binding::ScriptWrapperBase, public views::ViewObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The class's template, made on first use in the isolate and cached there; derived classes inherit from it.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  // The class's constructor in the current context: the same function for every call in that context.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // A new view made by the constructor (no arguments) in the current context; null when construction failed.
  static View* Create(v8::Isolate* isolate);

  // The members of every view, in binding order; the class name set first.
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);

  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() override;

  // Null once the engine view has been deleted elsewhere.
  views::View* view() const { return view_; }

  // The script members.
  void AddChildViewAt(View* child, binding::CallArguments* args);
  void RemoveChildView(View* child);
  std::vector<v8::Local<v8::Value>> GetChildren();
  void SetBounds(const gfx::Rect& bounds);
  gfx::Rect GetBounds();
  void SetBackgroundColor(binding::CallArguments* args);
  void SetLayout(v8::Local<v8::Object> options);
  void SetVisible(bool visible);

  // views::ViewObserver:
  void OnViewBoundsChanged(views::View* observed_view) override;
  void OnViewIsDeleting(views::View* observed_view) override;
  void OnChildViewRemoved(views::View* observed_view, views::View* child) override;

 protected:
  // Observes `view`, marks it owned by its client and, until told otherwise, owns it.
  explicit View(views::View* view);

  void set_owns_view(bool owns_view) { owns_view_ = owns_view; }

  // The colour a background member was given: a CSS colour text; none when missing or not a string.
  static std::optional<uint32_t> OptionalColorArgument(binding::CallArguments* args);
  // A solid background, or none.
  void SetViewBackgroundColor(std::optional<uint32_t> color);

 private:
  struct ChildEntry {
    views::View* child_view;
    v8::Global<v8::Object> child_object;
  };

  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  // Moves `child`'s engine view and its entry to `index` (the entry to the last place at most).
  void ReorderChildView(View* child, size_t index);

  std::vector<ChildEntry> children_;
  bool owns_view_ = true;
  views::View* view_;
};

}  // namespace api
