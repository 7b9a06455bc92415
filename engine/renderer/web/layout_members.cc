/*
 * Puts the layout-reading members that scripts see on elements, the window and the document. An
 * element member first builds an ElementCall, which finds the calling frame and the element, and
 * leaves the return value undefined when either is missing; it then asks the frame's FrameLayout
 * for a box or a scroll offset and turns the numbers into script values. An element without a box
 * answers zeros, an empty list or null instead of an exception. No box is kept between calls: each
 * call looks its own up again.
 */
#include "engine/renderer/web/layout_members.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/style_declaration.h"
#include "engine/renderer/web/tree_mutation.h"
#include "engine/ui/layout/box.h"
#include "engine/ui/layout/layout.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The calling frame and the element a member was called on; an element of another document, or a call
// whose context went, answers nothing.
struct ElementCall {
  Frame* frame = nullptr;
  // Filled in by CallingFrame; offsetParent passes it on when it wraps the node it answers.
  int world = 0;
  dom::Node* element = nullptr;
  explicit ElementCall(const Info& info) {
    frame = CallingFrame(info, &world);
    dom::Node* node = ThisNode(info);
    // The element must belong to the calling frame's own document, because layout() and box() ask
    // that frame's layout about it. A text node, or a node of another document, leaves the element
    // null and ok() false.
    if (frame && node && node->IsElement() && &node->document() == &frame->document()) element = node;
  }
  bool ok() const { return element != nullptr; }
  // This and the two members below dereference the frame or the element unchecked, so callers test
  // ok() first.
  FrameLayout& layout() const { return frame->layout(); }
  // The element's box, laid out now.
  const layout::Box* box() const { return frame->layout().BoxOf(*element); }
  bool is_root() const { return element == frame->document().document_element(); }
};

// Inline boxes answer 0 for the client and scroll sizes and can be split into fragments, so
// several members branch on this.
bool IsInlineBox(const layout::Box& box) { return box.style.display == layout::Display::kInline; }

// Left and top repeat x and y, while right and bottom are the far edges: a rectangle at 10, 20
// sized 30 by 40 gives right 40 and bottom 60.
v8::Local<v8::Object> RectObject(v8::Isolate* isolate, const gfx::RectF& rect) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  auto set = [&](const char* name, double value) {
    object->Set(context, ScriptText(isolate, name), v8::Number::New(isolate, value)).Check();
  };
  set("x", rect.x());
  set("y", rect.y());
  set("width", rect.width());
  set("height", rect.height());
  set("top", rect.y());
  set("right", rect.right());
  set("bottom", rect.bottom());
  set("left", rect.x());
  return object;
}

// The element a box's offsets count from (CSSOM View's offsetParent); null for none.
const dom::Node* OffsetParentOf(FrameLayout& layout, const dom::Node& element, const layout::Box& box) {
  const dom::Document& document = element.document();
  // These have no offset parent, so OffsetOf measures them from the origin.
  if (&element == document.body() || &element == document.document_element() ||
      box.style.position == layout::Position::kFixed) {
    return nullptr;
  }
  // Goes from the inside out and stops at the first ancestor that qualifies; a parent that is not
  // an element ends the walk.
  for (const dom::Node* ancestor = element.parent(); ancestor && ancestor->IsElement(); ancestor = ancestor->parent()) {
    const layout::Box* ancestor_box = layout.BoxOf(*ancestor);
    if (!ancestor_box) continue;
    // The body qualifies even when it is static; other ancestors have to be positioned, or be
    // table parts as below.
    if (ancestor == document.body() || ancestor_box->style.position != layout::Position::kStatic) return ancestor;
    // Table parts count only for a static box: a static span in a static cell answers the cell,
    // while an absolutely positioned one goes on to a positioned ancestor or the body.
    if (box.style.position == layout::Position::kStatic &&
        (ancestor->IsHtmlElement("td") || ancestor->IsHtmlElement("th") || ancestor->IsHtmlElement("table"))) {
      return ancestor;
    }
  }
  return nullptr;
}

// The border box's top left corner from the offset parent's padding edge (the document's origin for none or
// the body).
std::pair<double, double> OffsetOf(const ElementCall& call) {
  const layout::Box* box = call.box();
  if (!box) return {0, 0};
  const gfx::RectF rect = call.layout().ViewportRectOf(*box);
  const dom::Node* parent = OffsetParentOf(call.layout(), *call.element, *box);
  if (!parent || parent == call.frame->document().body()) return {rect.x(), rect.y()};
  // OffsetParentOf answers only ancestors whose box it has found, so this box is used without a
  // null check.
  const layout::Box* parent_box = call.layout().BoxOf(*parent);
  const gfx::RectF parent_rect = call.layout().ViewportRectOf(*parent_box);
  // The parent's border is taken off too, since its rectangle starts at the border's outer edge:
  // an element at x 130 in a parent at x 100 with a left border of 5 gives 25.
  return {rect.x() - parent_rect.x() - parent_box->border[layout::kLeft],
          rect.y() - parent_rect.y() - parent_box->border[layout::kTop]};
}

// A length the way the CSSOM's integer members give it.
int Whole(double value) { return static_cast<int>(std::lround(value)); }

void Getter(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target, const char* name, v8::FunctionCallback get,
            v8::FunctionCallback set = nullptr) {
  // With no setter given, the accessor gets an empty one and the member is read-only: an
  // assignment is ignored in sloppy script and throws in strict script.
  target->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, get),
                              set ? v8::FunctionTemplate::New(isolate, set) : v8::Local<v8::FunctionTemplate>(),
                              v8::DontEnum);
}

// Members are not enumerable, as a browser's, which keeps them on prototypes.
void Method(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target, const char* name, v8::FunctionCallback call) {
  target->Set(isolate, name, v8::FunctionTemplate::New(isolate, call), v8::DontEnum);
}

// How far the document reaches: at least the viewport.
std::pair<double, double> DocumentExtent(FrameLayout& layout) {
  const css::BoxTree& tree = layout.Boxes();
  double width = layout.viewport().width, height = layout.viewport().height;
  // A document with no root box keeps the viewport's size.
  if (tree.root) {
    // The widest of the viewport, the root's right margin edge and its scroll width: with a
    // viewport of 800 and a root at x 8, 900 wide with a right margin of 8, the answer is 916
    // unless the scroll width is larger.
    width =
        std::max({width, tree.root->x + tree.root->width + tree.root->margin[layout::kRight], tree.root->scroll_width});
    height = std::max(height, layout::DocumentHeight(*tree.root));
  }
  return {width, height};
}

// A missing argument, a failed conversion, NaN and the infinities all count as 0, so
// elementFromPoint('abc', 5) asks about the point 0, 5.
double NumberArgument(const Info& info, int index) {
  if (info.Length() <= index) return 0;
  const double value = info[index]->NumberValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  return std::isfinite(value) ? value : 0;
}

void SetScrollFromScript(const Info& info, bool vertical) {
  ElementCall call(info);
  if (!call.ok() || info.Length() < 1) return;
  const auto [left, top] = call.layout().ScrollOffsetOf(*call.element);
  const double value = NumberArgument(info, 0);
  // The layout takes both axes at once, so the axis not assigned is written back as it was: at 30,
  // 50, assigning 80 to scrollTop sets 30, 80. No range is applied here.
  call.layout().SetScrollOffset(*call.element, vertical ? left : value, vertical ? value : top);
}

}  // namespace

// The members go on a template, so objects made from it get them without further work. The
// callbacks capture nothing, as V8 takes plain function pointers; they find their frame and
// element anew at each call.
void InstallElementLayoutMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template) {
  Getter(
      isolate, element_template, "style",
      [](const Info& info) {
        ElementCall call(info);
        if (!call.ok()) return;
        v8::Local<v8::Object> style;
        if (InlineStyleObject(info.GetIsolate()->GetCurrentContext(), info.This()).ToLocal(&style))
          info.GetReturnValue().Set(style);
      },
      // Assigning a text to `style` sets its cssText.
      [](const Info& info) {
        ElementCall call(info);
        if (call.ok() && info.Length() > 0)
          SetAttributeFromScript(*call.frame, *call.element, "style", Utf8Of(info.GetIsolate(), info[0]));
      });
  Method(isolate, element_template, "getBoundingClientRect", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    // Without a box the answer is still an object, with zeros in every member, so a page can read
    // its width without a null check.
    info.GetReturnValue().Set(RectObject(info.GetIsolate(), box ? call.layout().ViewportRectOf(*box) : gfx::RectF()));
  });
  Method(isolate, element_template, "getClientRects", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    std::vector<v8::Local<v8::Value>> rects;
    if (const layout::Box* box = call.box()) {
      const gfx::RectF whole = call.layout().ViewportRectOf(*box);
      // An inline box broken over several lines answers one rectangle for each fragment; other
      // boxes answer a single one, and an element without a box an empty array.
      if (IsInlineBox(*box) && !box->fragments.empty()) {
        // Fragments move with the border box's union.
        const gfx::RectF union_rect = box->BorderBox();
        // Copied by value, so that the shift below does not change the layout's own fragments.
        for (gfx::RectF fragment : box->fragments) {
          // Fragments are in the layout's coordinates, so each is moved by the distance between
          // the union there and in the viewport: a union at 8, 100 shown at 8, 40 moves each
          // fragment by 0, -60.
          fragment.Offset(whole.x() - union_rect.x(), whole.y() - union_rect.y());
          rects.push_back(RectObject(info.GetIsolate(), fragment));
        }
      } else {
        rects.push_back(RectObject(info.GetIsolate(), whole));
      }
    }
    info.GetReturnValue().Set(v8::Array::New(info.GetIsolate(), rects.data(), rects.size()));
  });
  Getter(isolate, element_template, "offsetWidth", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    // Whole rounds to the nearest integer, halves away from zero: 10.4 gives 10 and 10.5 gives 11.
    info.GetReturnValue().Set(box ? Whole(box->width) : 0);
  });
  Getter(isolate, element_template, "offsetHeight", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    info.GetReturnValue().Set(box ? Whole(box->height) : 0);
  });
  Getter(isolate, element_template, "offsetLeft", [](const Info& info) {
    ElementCall call(info);
    // OffsetOf works out both axes together; this member and offsetTop each take one half.
    if (call.ok()) info.GetReturnValue().Set(Whole(OffsetOf(call).first));
  });
  Getter(isolate, element_template, "offsetTop", [](const Info& info) {
    ElementCall call(info);
    if (call.ok()) info.GetReturnValue().Set(Whole(OffsetOf(call).second));
  });
  Getter(isolate, element_template, "offsetParent", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    const dom::Node* parent = box ? OffsetParentOf(call.layout(), *call.element, *box) : nullptr;
    // The layout hands out const nodes while a wrapper needs a mutable one. A null parent becomes
    // script null.
    info.GetReturnValue().Set(WrapperOrNull(*call.frame, call.world, const_cast<dom::Node*>(parent)));
  });
  Getter(isolate, element_template, "clientWidth", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    // The root answers for the viewport, whatever the size of its own box; clientHeight does the
    // same.
    if (call.is_root()) return info.GetReturnValue().Set(Whole(call.layout().viewport().width));
    const layout::Box* box = call.box();
    // The padding box leaves the borders out: a box 200 wide with borders of 5 on both sides gives
    // 190.
    info.GetReturnValue().Set(box && !IsInlineBox(*box) ? Whole(box->PaddingBox().width()) : 0);
  });
  Getter(isolate, element_template, "clientHeight", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    if (call.is_root()) return info.GetReturnValue().Set(Whole(call.layout().viewport().height));
    const layout::Box* box = call.box();
    info.GetReturnValue().Set(box && !IsInlineBox(*box) ? Whole(box->PaddingBox().height()) : 0);
  });
  Getter(isolate, element_template, "clientLeft", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    // The left border's width, which is the distance from the border box's edge to the padding
    // box's.
    info.GetReturnValue().Set(box && !IsInlineBox(*box) ? Whole(box->border[layout::kLeft]) : 0);
  });
  Getter(isolate, element_template, "clientTop", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    const layout::Box* box = call.box();
    info.GetReturnValue().Set(box && !IsInlineBox(*box) ? Whole(box->border[layout::kTop]) : 0);
  });
  Getter(isolate, element_template, "scrollWidth", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    // The root answers for the whole document, which DocumentExtent never makes smaller than the
    // viewport.
    if (call.is_root()) return info.GetReturnValue().Set(Whole(DocumentExtent(call.layout()).first));
    const layout::Box* box = call.box();
    // Never less than the padding box: in one 190 wide, content reaching 50 still gives 190, and
    // content reaching 300 gives 300.
    info.GetReturnValue().Set(
        box && !IsInlineBox(*box) ? Whole(std::max<double>(box->PaddingBox().width(), box->scroll_width)) : 0);
  });
  Getter(isolate, element_template, "scrollHeight", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    if (call.is_root()) return info.GetReturnValue().Set(Whole(DocumentExtent(call.layout()).second));
    const layout::Box* box = call.box();
    info.GetReturnValue().Set(
        box && !IsInlineBox(*box) ? Whole(std::max<double>(box->PaddingBox().height(), box->scroll_height)) : 0);
  });
  Getter(
      isolate, element_template, "scrollLeft",
      [](const Info& info) {
        ElementCall call(info);
        // Not rounded, unlike the sizes and offsets above, so a fractional scroll position reads
        // back as a fraction.
        if (call.ok()) info.GetReturnValue().Set(call.layout().ScrollOffsetOf(*call.element).first);
      },
      [](const Info& info) { SetScrollFromScript(info, false); });
  Getter(
      isolate, element_template, "scrollTop",
      [](const Info& info) {
        ElementCall call(info);
        if (call.ok()) info.GetReturnValue().Set(call.layout().ScrollOffsetOf(*call.element).second);
      },
      [](const Info& info) { SetScrollFromScript(info, true); });
  // Scrolls each scrolling box around the element so that the element's top edge is at the box's top.
  Method(isolate, element_template, "scrollIntoView", [](const Info& info) {
    ElementCall call(info);
    if (!call.ok()) return;
    // Works from the innermost ancestor outwards. The boxes and rectangles are read again on each
    // turn because scrolling an inner box moves the element within the outer ones.
    for (const dom::Node* ancestor = call.element->parent(); ancestor && ancestor->IsElement();
         ancestor = ancestor->parent()) {
      const layout::Box* target = call.box();
      const layout::Box* around = call.layout().BoxOf(*ancestor);
      // One axis with an overflow other than visible is enough to count as a scrolling box, so
      // hidden ones are scrolled too.
      if (!target || !around ||
          (around->style.overflow_x == layout::Overflow::kVisible &&
           around->style.overflow_y == layout::Overflow::kVisible)) {
        continue;
      }
      const gfx::RectF target_rect = call.layout().ViewportRectOf(*target);
      const gfx::RectF around_rect = call.layout().ViewportRectOf(*around);
      const auto [left, top] = call.layout().ScrollOffsetOf(*ancestor);
      // Adds the element's distance from the box's padding edge to the present offset: with a top
      // offset of 100, the element at y 450, the box at y 200 and a top border of 2, the new
      // offset is 348.
      call.layout().SetScrollOffset(*ancestor, left + target_rect.x() - around_rect.x() - around->border[layout::kLeft],
                                    top + target_rect.y() - around_rect.y() - around->border[layout::kTop]);
    }
  });
}

// Works on a live context, not on a template. It opens no handle scope of its own, so the caller's
// holds the handles made here.
void InstallWindowLayoutMembers(v8::Local<v8::Context> context, v8::Local<v8::Object> document) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  // A plain property set: these functions are enumerable and a page can replace them, unlike the
  // element members.
  auto function = [&](v8::Local<v8::Object> target, const char* name, v8::FunctionCallback callback) {
    target->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
  };
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    // No setter is given, so these window members are read-only.
    global->SetAccessorProperty(ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked());
  };
  function(global, "getComputedStyle", [](const Info& info) {
    v8::Isolate* isolate = info.GetIsolate();
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (!frame) return;
    dom::Node* element = info.Length() > 0 ? NodeWrapperTable::NodeOf(info[0]) : nullptr;
    // Covers a missing argument, a value that is no node and a node that is no element. The
    // element's document is not compared with the frame's, as ElementCall does.
    if (!element || !element->IsElement()) {
      isolate->ThrowException(v8::Exception::TypeError(ScriptText(
          isolate, "Failed to execute 'getComputedStyle' on 'Window': parameter 1 is not of type 'Element'.")));
      return;
    }
    v8::Local<v8::Object> style;
    if (ComputedStyleObject(isolate->GetCurrentContext(), info[0].As<v8::Object>()).ToLocal(&style))
      info.GetReturnValue().Set(style);
  });
  getter("innerWidth", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world)) info.GetReturnValue().Set(Whole(frame->layout().viewport().width));
  });
  getter("innerHeight", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world)) info.GetReturnValue().Set(Whole(frame->layout().viewport().height));
  });
  getter("devicePixelRatio", [](const Info& info) {
    int world = 0;
    // Passed on unrounded, since a scale such as 1.5 is meaningful.
    if (Frame* frame = CallingFrame(info, &world)) info.GetReturnValue().Set(frame->layout().viewport().device_scale);
  });
  function(document, "elementFromPoint", [](const Info& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (!frame) return;
    // Missing coordinates count as 0, and a point with no element under it answers null.
    const dom::Node* element = frame->layout().ElementAt(NumberArgument(info, 0), NumberArgument(info, 1));
    info.GetReturnValue().Set(WrapperOrNull(*frame, world, const_cast<dom::Node*>(element)));
  });
}

}  // namespace web
