#pragma once

// A layout manager whose layouts come from a function written in script, set with
// view.setLayout({calculateProposedLayout: fn}). The toolkit calls it whenever the host is laid out or asked
// for its preferred size; each time the function gets the room offered and answers with the host's size and
// where each child goes:
//
//   fn({width, height})  ->  {size: {width, height}, layouts: [{view, bounds, visible}, ...]}
//
// An unbounded dimension of the room is kUnboundedExtent. An answer without a usable size, a layouts array with
// one unusable element (not an object, no view, a view whose engine view is gone), or a function that throws
// gives the empty layout (0 x 0, no child placed); a child layout without bounds is the empty rectangle at
// (0, 0), without visibility a visible child. What the function throws is reported as an uncaught exception
// of the script runtime, and the layout pass goes on.
//
// The function runs inside the toolkit's layout pass and may do anything, the host's layout included: nothing
// here touches the manager after the call.
//
// Main thread only.

#include <v8.h>

#include <limits>

#include "engine/base/functional/callback.h"
#include "engine/ui/gfx/size_bounds.h"
#include "engine/ui/views/layout/layout_manager.h"
#include "engine/ui/views/layout/proposed_layout.h"

namespace api {

// The script-visible names (docs/api.md).
inline constexpr char kLayoutFunctionKey[] = "calculateProposedLayout";
inline constexpr char kLayoutWidthKey[] = "width";
inline constexpr char kLayoutHeightKey[] = "height";
inline constexpr char kLayoutSizeKey[] = "size";
inline constexpr char kChildLayoutsKey[] = "layouts";
inline constexpr char kChildLayoutViewKey[] = "view";
inline constexpr char kChildLayoutBoundsKey[] = "bounds";
inline constexpr char kChildLayoutVisibleKey[] = "visible";
inline constexpr double kUnboundedExtent = std::numeric_limits<double>::infinity();

class ScriptLayoutManager : public views::LayoutManager {
 public:
  using LayoutCallback = base::RepeatingCallback<views::ProposedLayout(const gfx::SizeBounds& size_bounds)>;

  explicit ScriptLayoutManager(LayoutCallback callback);
  ~ScriptLayoutManager() override;

  // The layout callback of `function`, which it keeps alive; run in the function's own context.
  static LayoutCallback MakeLayoutCallback(v8::Isolate* isolate, v8::Local<v8::Function> function);

  // views::LayoutManager:
  views::ProposedLayout CalculateProposedLayout(const gfx::SizeBounds& size_bounds) const override;

 private:
  const LayoutCallback callback_;
};

}  // namespace api
