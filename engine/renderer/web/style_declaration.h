#pragma once

// CSSStyleDeclaration objects: an element's `style` (its style attribute as declarations, read and written
// by camel-case or CSS names, getPropertyValue, setProperty, removeProperty, cssText, length, item) and
// getComputedStyle's answer (the cascade's computed values, the used sizes of a laid-out box for width,
// height, margins, paddings and offsets, read only). Both answer for the element as it is when read.
//
// A value that does not parse is ignored, as CSS ignores an invalid declaration; a property the style system
// does not build is no member of the object (it reads as undefined, not "").

#include <v8.h>

#include "engine/renderer/dom/node.h"

namespace web {

class Frame;

// The element's `style` object in the context of `element_wrapper`, made on first use and kept by the wrapper.
v8::MaybeLocal<v8::Object> InlineStyleObject(v8::Local<v8::Context> context, v8::Local<v8::Object> element_wrapper);
// A read-only declaration of the element's computed style (getComputedStyle).
v8::MaybeLocal<v8::Object> ComputedStyleObject(v8::Local<v8::Context> context, v8::Local<v8::Object> element_wrapper);

}  // namespace web
