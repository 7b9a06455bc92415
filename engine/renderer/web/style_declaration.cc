/*
 * Answers script's use of style declaration objects, which hold no style data of their own. An
 * object keeps its element's wrapper under a private key, and its callbacks carry a boolean that
 * tells computed from inline. A callback that needs the element builds a DeclarationCall, which
 * finds frame and element afresh, then parses the style attribute or asks the layout. Inline
 * changes rebuild the whole attribute text through Write. Callbacks test ok() before touching the
 * element, and those that write test `computed` before that, so a computed object refuses writes
 * even when its element is gone.
 */
#include "engine/renderer/web/style_declaration.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/renderer/css/property_values.h"
#include "engine/renderer/css/style_sheet.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"
#include "engine/ui/layout/box.h"

namespace web {
namespace {

// Set on the element's wrapper and leads to its inline declaration; the key below is set on a
// declaration and leads back to the wrapper.
constexpr char kInlineStyleKey[] = "kestrane.inlineStyle";
constexpr char kStyleElementKey[] = "kestrane.styleElement";

// The CSS name of a script property name: "backgroundColor" and "background-color" are "background-color",
// "cssFloat" is "float"; nullopt for a name that is no property the style system builds.
std::optional<std::string> CssPropertyName(std::string_view name) {
  std::string css;
  if (name == "cssFloat") {
    css = "float";
  } else if (name.find('-') != std::string_view::npos) {
    // A dash marks a CSS spelling, which is taken as it is, capitals included.
    css = std::string(name);
  } else {
    for (char c : name) {
      if (c >= 'A' && c <= 'Z') {
        css += '-';
        // Bit 0x20 turns an ASCII capital into its small letter: in "borderTopWidth" the 'T'
        // (0x54) becomes "-t" (0x74), and the whole becomes "border-top-width".
        css += static_cast<char>(c | 0x20);
      } else {
        css += c;
      }
    }
  }
  // A leading capital fails here, since "Color" becomes "-color", and so does a custom property
  // such as "--gap". The lookup in LonghandsOf then refuses names the style system does not know,
  // such as "setProperty", which lets the callers fall through to the object's methods.
  if (css.empty() || css.front() == '-' || css::LonghandsOf(css).empty()) return std::nullopt;
  return css;
}

// False for a property and itself, although LonghandsOf may list a plain longhand as its own;
// callers that want both test equality as well.
bool IsLonghandOf(std::string_view longhand, std::string_view property) {
  if (longhand == property) return false;
  const std::vector<std::string_view> longhands = css::LonghandsOf(property);
  return std::find(longhands.begin(), longhands.end(), longhand) != longhands.end();
}

std::string PxText(double px) {
  char text[32];
  // Six significant digits without trailing zeros: 100.0 gives "100px", 12.5 gives "12.5px" and a
  // third gives "0.333333px".
  std::snprintf(text, sizeof(text), "%.6g", px);
  return std::string(text) + "px";
}

// The declaration object's element, and its frame; null when either went.
struct DeclarationCall {
  Frame* frame = nullptr;
  dom::Node* element = nullptr;
  bool computed = false;

  DeclarationCall(v8::Isolate* isolate, v8::Local<v8::Object> holder, v8::Local<v8::Value> data) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // Set before the early return below, because the writing callbacks read it even when no
    // element is found.
    computed = !data.IsEmpty() && data->IsTrue();
    FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
    frame = contexts ? contexts->frame() : nullptr;
    v8::Local<v8::Value> wrapper;
    if (!frame || !holder->GetPrivate(context, PrivateKey(isolate, kStyleElementKey)).ToLocal(&wrapper)) return;
    dom::Node* node = NodeOfValue(context, wrapper);
    // The wrapper may outlive the frame's document. An element of a document other than the
    // frame's present one counts as gone, so nothing is read from or written to it through this
    // frame.
    if (node && node->IsElement() && &node->document() == &frame->document()) element = node;
  }
  bool ok() const { return element != nullptr; }

  // Parses the attribute at each call, so a change made between two reads is seen. Like the other
  // members that use the element, it needs ok().
  std::vector<css::Declaration> Declarations() const {
    const std::string* style = element->GetAttribute("style");
    return style ? css::ParseDeclarations(*style) : std::vector<css::Declaration>();
  }

  // Replaces the whole attribute: red for color and an important 1px for margin give "color: red;
  // margin: 1px !important;". An empty list writes an empty text.
  void Write(const std::vector<css::Declaration>& declarations) const {
    std::string text;
    for (const css::Declaration& declaration : declarations) {
      if (!text.empty()) text += ' ';
      text += declaration.property + ": " + declaration.value + (declaration.important ? " !important;" : ";");
    }
    SetAttributeFromScript(*frame, *element, "style", text);
  }

  // The value the style attribute gives the property ("" for none); a longhand also reads from a shorthand
  // declared after any declaration of its own.
  std::string InlineValue(const std::string& property) const {
    const std::vector<css::Declaration> declarations = Declarations();
    // Backwards, so the later declaration answers: for margin-left, "margin-left: 5px; margin:
    // 1px" gives 1px, while "margin: 1px; margin-left: 5px" gives 5px.
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) {
      if (it->property == property) return it->value;
      if (IsLonghandOf(property, it->property)) {
        static const layout::Style kInitial;
        layout::Style style;
        // The shorthand is applied to a fresh style and the longhand read back from it. If it does
        // not apply, the search goes on to earlier declarations.
        if (css::ApplyDeclaration(it->property, it->value, kInitial, css::LengthEnvironment(), style))
          return css::PropertyValueText(style, property);
      }
    }
    return {};
  }

  std::string ComputedValue(const std::string& property) const {
    const std::vector<std::string_view> longhands = css::LonghandsOf(property);
    // A longhand is known by being the only entry in its own list. Anything else is put together
    // from its longhands, and this test also ends the recursion.
    if (longhands.size() != 1 || longhands[0] != property) {
      // A shorthand: its longhands' values, one when they agree.
      std::vector<std::string> values;
      for (std::string_view longhand : longhands) values.push_back(ComputedValue(std::string(longhand)));
      // Four margins of 1px give "1px"; if they differ, all are joined in the order of
      // LonghandsOf, as in "1px 2px 1px 2px". With no longhands the list is empty, all_of is true
      // without calling the lambda, and the answer is "".
      if (std::all_of(values.begin(), values.end(), [&](const std::string& v) { return v == values.front(); }))
        return values.empty() ? std::string() : values.front();
      std::string joined;
      for (const std::string& value : values) joined += (joined.empty() ? "" : " ") + value;
      return joined;
    }
    std::optional<layout::Style> style = frame->layout().ComputedStyleOf(*element);
    if (!style) return {};
    // The order must match the side index of border_style, margin and padding, which are read with
    // the same number below.
    static constexpr std::string_view kSides[] = {"top", "right", "bottom", "left"};
    for (int side = 0; side < 4; ++side) {
      // A border that is not drawn has no width, whatever width was declared, so this comes before
      // the general answer at the end.
      if (property == "border-" + std::string(kSides[side]) + "-width" &&
          style->border_style[side] == layout::BorderStyle::kNone) {
        return "0px";
      }
    }
    // A laid-out block's sizes are the used ones, in pixels.
    const layout::Box* box = frame->layout().BoxOf(*element);
    // Inline elements and those without a box skip this part and answer with the computed value,
    // so a width may then read as a keyword or a percentage.
    if (box && box->kind == layout::Box::Kind::kElement && box->style.display != layout::Display::kInline) {
      const bool border_box = style->box_sizing == layout::BoxSizing::kBorderBox;
      if (property == "width") {
        // Width and height mean what the width property means for this element. With 100px of
        // content, 10px of padding on each side and no border, the answer is "120px" under
        // border-box and "100px" otherwise.
        return PxText(border_box ? box->width : box->ContentBox().width());
      }
      if (property == "height") {
        return PxText(border_box ? box->height : box->ContentBox().height());
      }
      for (int side = 0; side < 4; ++side) {
        if (property == "margin-" + std::string(kSides[side])) return PxText(box->margin[side]);
        if (property == "padding-" + std::string(kSides[side])) return PxText(box->padding[side]);
      }
    }
    return css::PropertyValueText(*style, property);
  }

  std::string Value(const std::string& property) const {
    return computed ? ComputedValue(property) : InlineValue(property);
  }

  // Sets the property in the style attribute; an empty value removes it, an invalid one changes nothing.
  void SetValue(const std::string& property, std::string_view value, bool important) const {
    if (value.empty()) return Remove(property);
    static const layout::Style kInitial;
    layout::Style scratch;
    // A trial run on a throwaway style: a value that does not apply leaves the attribute
    // untouched, earlier declarations included.
    if (!css::ApplyDeclaration(property, value, kInitial, css::LengthEnvironment(), scratch)) return;
    std::vector<css::Declaration> declarations = Declarations();
    // Setting a shorthand also drops its longhands: with "margin-left: 5px; color: red", setting
    // margin to 1px leaves "color: red; margin: 1px;".
    std::erase_if(declarations, [&](const css::Declaration& declaration) {
      return declaration.property == property || IsLonghandOf(declaration.property, property);
    });
    // Appended last, so that it prevails over an earlier shorthand: a new margin-left goes after
    // an existing margin, which stays.
    declarations.push_back({property, std::string(value), important});
    Write(declarations);
  }

  void Remove(const std::string& property) const {
    std::vector<css::Declaration> declarations = Declarations();
    const size_t before = declarations.size();
    std::erase_if(declarations, [&](const css::Declaration& declaration) {
      return declaration.property == property || IsLonghandOf(declaration.property, property);
    });
    // Written only if something was erased, so removing an absent property does not touch the
    // attribute.
    if (declarations.size() != before) Write(declarations);
  }

  // The properties the declaration lists: the style attribute's, or every longhand.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (computed) {
      for (std::string_view longhand : css::AllLonghands()) names.emplace_back(longhand);
      return names;
    }
    for (const css::Declaration& declaration : Declarations()) {
      // A property declared twice is listed once, at its first place, which keeps `length` and
      // `item` in step. Shorthands are listed as written, not split up.
      if (std::find(names.begin(), names.end(), declaration.property) == names.end())
        names.push_back(declaration.property);
    }
    return names;
  }
};

// `failed` says what failed ("set a named property 'color'", "execute 'setProperty'").
void ThrowReadOnly(v8::Isolate* isolate, const std::string& failed, const std::string& property) {
  ThrowDomException(isolate, "NoModificationAllowedError",
                    "Failed to " + failed +
                        " on 'CSSStyleDeclaration': These styles are computed, and therefore the '" + property +
                        "' property is read-only.");
}

void NamedGet(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  std::optional<std::string> property = CssPropertyName(Utf8Of(info.GetIsolate(), name));
  // Returning without a value tells V8 to go on with the ordinary lookup, which finds methods such
  // as getPropertyValue and gives undefined for unknown names.
  if (!property) return;
  DeclarationCall call(info.GetIsolate(), info.Holder(), info.Data());
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), call.ok() ? call.Value(*property) : std::string()));
}

void NamedSet(v8::Local<v8::Name> name, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  std::optional<std::string> property = CssPropertyName(Utf8Of(info.GetIsolate(), name));
  if (!property) return;
  DeclarationCall call(info.GetIsolate(), info.Holder(), info.Data());
  // Setting a return value marks the write as handled. Without it V8 would also store the value as
  // an ordinary property of the object. It comes before the early returns, so this holds even when
  // the element is gone.
  info.GetReturnValue().Set(value);
  if (call.computed) {
    return ThrowReadOnly(info.GetIsolate(), "set a named property '" + Utf8Of(info.GetIsolate(), name) + "'",
                         *property);
  }
  if (!call.ok()) return;
  // null and undefined become "", which removes the property, instead of the texts "null" and
  // "undefined".
  const std::string text = value->IsNullOrUndefined() ? std::string() : Utf8Of(info.GetIsolate(), value);
  call.SetValue(*property, text, false);
}

void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  // Answers the `in` operator and similar checks. The name alone decides, so a property that is
  // not declared is still reported as present.
  if (name->IsString() && CssPropertyName(Utf8Of(info.GetIsolate(), name))) info.GetReturnValue().Set(v8::None);
}

void NamedEnumerate(const v8::PropertyCallbackInfo<v8::Array>& info) {
  DeclarationCall call(info.GetIsolate(), info.Holder(), info.Data());
  std::vector<v8::Local<v8::Value>> names;
  if (call.ok()) {
    // What for-in sees: CSS names, not the camel-case ones.
    for (const std::string& name : call.Names()) names.push_back(ScriptText(info.GetIsolate(), name));
  }
  info.GetReturnValue().Set(v8::Array::New(info.GetIsolate(), names.data(), names.size()));
}

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The name as the methods take it: ASCII capitals are lowered and no dashes are added, so "COLOR"
// becomes "color" but "backgroundColor" becomes "backgroundcolor". A missing argument gives "".
std::string PropertyArgument(const Info& info) {
  std::string name = info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : std::string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); });
  return name;
}

v8::Local<v8::ObjectTemplate> DeclarationTemplate(v8::Isolate* isolate, bool computed) {
  // Passed to the handlers and to each method and accessor below; it is how a DeclarationCall
  // learns which kind of object it serves.
  v8::Local<v8::Value> data = v8::Boolean::New(isolate, computed);
  v8::Local<v8::ObjectTemplate> declaration = v8::ObjectTemplate::New(isolate);
  // Only string names are intercepted; symbols go through the ordinary lookup.
  declaration->SetHandler(v8::NamedPropertyHandlerConfiguration(NamedGet, NamedSet, NamedQuery, nullptr, NamedEnumerate,
                                                                data, v8::PropertyHandlerFlags::kOnlyInterceptStrings));
  // DontEnum keeps the methods out of for-in, which is to list CSS properties.
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    declaration->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback, data), v8::DontEnum);
  };
  method("getPropertyValue", [](const Info& info) {
    DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
    const std::string name = PropertyArgument(info);
    // An unknown name answers "" here, whereas reading it as a property of the object gives
    // undefined.
    const bool known = !css::LonghandsOf(name).empty();
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), call.ok() && known ? call.Value(name) : std::string()));
  });
  method("getPropertyPriority", [](const Info& info) {
    DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
    std::string priority;
    if (call.ok() && !call.computed) {
      const std::string name = PropertyArgument(info);
      for (const css::Declaration& declaration : call.Declarations()) {
        // No break, so the last declaration of the property decides: "color: red !important;
        // color: blue" gives "".
        if (declaration.property == name) priority = declaration.important ? "important" : "";
      }
    }
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), priority));
  });
  method("setProperty", [](const Info& info) {
    DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
    const std::string name = PropertyArgument(info);
    if (call.computed) return ThrowReadOnly(info.GetIsolate(), "execute 'setProperty'", name);
    if (!call.ok() || css::LonghandsOf(name).empty()) return;
    const std::string value =
        info.Length() > 1 && !info[1]->IsNullOrUndefined() ? Utf8Of(info.GetIsolate(), info[1]) : std::string();
    const std::string priority = info.Length() > 2 ? Utf8Of(info.GetIsolate(), info[2]) : std::string();
    // A priority other than "" or "important", such as "!important", makes the call do nothing.
    if (!priority.empty() && priority != "important") return;
    call.SetValue(name, value, priority == "important");
  });
  method("removeProperty", [](const Info& info) {
    DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
    const std::string name = PropertyArgument(info);
    if (call.computed) return ThrowReadOnly(info.GetIsolate(), "execute 'removeProperty'", name);
    if (!call.ok()) return;
    // Read before Remove, since the value to return is gone afterwards.
    const std::string old = css::LonghandsOf(name).empty() ? std::string() : call.Value(name);
    call.Remove(name);
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), old));
  });
  method("item", [](const Info& info) {
    DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
    // A missing argument or a failed conversion becomes -1, which the range check below turns into
    // "". The sign is tested before the cast, as a negative number would become a huge size_t.
    const int64_t index =
        info.Length() > 0 ? info[0]->IntegerValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(-1) : -1;
    const std::vector<std::string> names = call.ok() ? call.Names() : std::vector<std::string>();
    info.GetReturnValue().Set(ScriptText(
        info.GetIsolate(), index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : std::string()));
  });
  declaration->SetAccessorProperty(
      ScriptText(isolate, "length"),
      v8::FunctionTemplate::New(
          isolate,
          [](const Info& info) {
            DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
            info.GetReturnValue().Set(static_cast<uint32_t>(call.ok() ? call.Names().size() : 0));
          },
          data),
      v8::Local<v8::FunctionTemplate>(), v8::DontEnum);
  declaration->SetAccessorProperty(
      ScriptText(isolate, "cssText"),
      v8::FunctionTemplate::New(
          isolate,
          [](const Info& info) {
            DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
            // The attribute's text exactly as it stands, not rebuilt from its declarations; a
            // computed object gives "".
            const std::string* style = call.ok() && !call.computed ? call.element->GetAttribute("style") : nullptr;
            info.GetReturnValue().Set(ScriptText(info.GetIsolate(), style ? *style : std::string()));
          },
          data),
      v8::FunctionTemplate::New(
          isolate,
          [](const Info& info) {
            DeclarationCall call(info.GetIsolate(), info.This(), info.Data());
            if (call.computed) return ThrowReadOnly(info.GetIsolate(), "set the 'cssText' property", "cssText");
            if (!call.ok() || info.Length() < 1) return;
            // Replaces all declarations at once. The text is parsed and written anew, so reading
            // it back gives the form Write produces: "color:red" becomes "color: red;".
            call.Write(css::ParseDeclarations(Utf8Of(info.GetIsolate(), info[0])));
          },
          data),
      v8::DontEnum);
  return declaration;
}

// Empty if V8 fails to make the object or to store the wrapper on it. The stored wrapper is what
// the callbacks later find the element by, so the object is of no use without it.
v8::MaybeLocal<v8::Object> NewDeclaration(v8::Local<v8::Context> context, v8::Local<v8::Object> element_wrapper,
                                          bool computed) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> declaration;
  if (!DeclarationTemplate(isolate, computed)->NewInstance(context).ToLocal(&declaration)) return {};
  if (declaration->SetPrivate(context, PrivateKey(isolate, kStyleElementKey), element_wrapper).IsNothing()) return {};
  return declaration;
}

}  // namespace

v8::MaybeLocal<v8::Object> InlineStyleObject(v8::Local<v8::Context> context, v8::Local<v8::Object> element_wrapper) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> cached;
  // A private that was never set reads as undefined, not as a failure, hence the IsObject test.
  // The cache makes `element.style === element.style` true. Wrapper and declaration refer to each
  // other, a cycle the garbage collector can reclaim.
  if (element_wrapper->GetPrivate(context, PrivateKey(isolate, kInlineStyleKey)).ToLocal(&cached) &&
      cached->IsObject()) {
    return cached.As<v8::Object>();
  }
  v8::Local<v8::Object> declaration;
  if (!NewDeclaration(context, element_wrapper, false).ToLocal(&declaration)) return {};
  if (element_wrapper->SetPrivate(context, PrivateKey(isolate, kInlineStyleKey), declaration).IsNothing()) return {};
  return declaration;
}

// Not cached: each call makes a new object, though all of them answer with the element's style at
// the time of reading.
v8::MaybeLocal<v8::Object> ComputedStyleObject(v8::Local<v8::Context> context, v8::Local<v8::Object> element_wrapper) {
  return NewDeclaration(context, element_wrapper, true);
}

}  // namespace web
