/*
 * Gives scripts the canvas element's width, height, getContext and toDataURL, and the members of
 * the 2D context object that getContext returns. A callback keeps no native pointer between calls:
 * CanvasCall or ContextCall finds the frame, the element and the drawing context anew from the
 * call's receiver, and the callback does nothing when that fails. The drawing contexts are kept in
 * the frame's canvases() table, while the script object only carries a private link to its canvas
 * wrapper. Arguments are converted here and mostly validated by CanvasContext2D, which ignores
 * non-finite numbers; the errors that scripts can catch are thrown here.
 */
#include "engine/renderer/web/canvas_members.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/strings/base64.h"
#include "engine/renderer/css/color_parser.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"
#include "engine/ui/gfx/png_codec.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Private properties that link the two script objects: the first sits on the canvas wrapper and
// holds its context object, the second sits on the context object and holds the wrapper. Page
// scripts cannot see or replace them.
constexpr char kContextKey[] = "kestrane.canvasContext";
constexpr char kContextCanvasKey[] = "kestrane.canvasOfContext";
// The most bytes one ImageData may hold, as the canvas's own limit.
constexpr uint64_t kMaxImageDataBytes = gfx::Bitmap::kMaxPixelBytes;

// Reads the leading digits and ignores what follows, so "200px" gives 200. A missing attribute,
// text that does not start with a number, a negative number and one too large for an int all give
// the fallback.
int DimensionAttribute(const dom::Node& canvas, const char* name, int fallback) {
  const std::string* value = canvas.GetAttribute(name);
  if (!value) return fallback;
  int pixels = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), pixels);
  return error == std::errc() && end != value->data() && pixels >= 0 ? pixels : fallback;
}

// The size comes from the attributes each time, with HTML's default of 300 x 150, so the getters,
// a new context and a resize agree on it.
int CanvasWidth(const dom::Node& canvas) { return DimensionAttribute(canvas, "width", 300); }
int CanvasHeight(const dom::Node& canvas) { return DimensionAttribute(canvas, "height", 150); }

// The canvas element of a call on an element wrapper; null for any other element.
struct CanvasCall {
  Frame* frame = nullptr;
  int world = 0;
  dom::Node* canvas = nullptr;
  // `canvas` is set only when the receiver is a canvas element that belongs to the calling frame's
  // document, so callbacks need to test just that one field before using `frame` too.
  explicit CanvasCall(const Info& info) {
    frame = CallingFrame(info, &world);
    dom::Node* node = ThisNode(info);
    if (frame && node && node->IsHtmlElement("canvas") && &node->document() == &frame->document()) canvas = node;
  }
};

// The context of a call on a CanvasRenderingContext2D object; null when its canvas or frame went.
struct ContextCall {
  // `canvas_wrapper` can be filled in while `context` stays null, so test the call itself before
  // using any field. `context` is borrowed from the frame's table and is meant for the current
  // call only.
  Frame* frame = nullptr;
  v8::Local<v8::Value> canvas_wrapper;
  CanvasContext2D* context = nullptr;
  // Goes from the context object through its private link to the wrapper, then to the node, then
  // to the frame's table. Find creates nothing, so an object whose canvas has no entry there
  // yields a null context.
  explicit ContextCall(const Info& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> script_context = isolate->GetCurrentContext();
    int world = 0;
    frame = CallingFrame(info, &world);
    if (!frame ||
        !info.This()->GetPrivate(script_context, PrivateKey(isolate, kContextCanvasKey)).ToLocal(&canvas_wrapper))
      return;
    dom::Node* canvas = NodeOfValue(script_context, canvas_wrapper);
    if (canvas && &canvas->document() == &frame->document()) context = frame->canvases().Find(*canvas);
  }
  // Lets a callback construct and test the call in one `if` statement.
  explicit operator bool() const { return context != nullptr; }
};

// A missing or unconvertible argument becomes NaN, which CanvasContext2D's finite checks turn into
// no drawing: fillRect(1, 2) has NaN for width and height and paints nothing.
double Number(const Info& info, int index) {
  if (info.Length() <= index) return std::nan("");
  return info[index]->NumberValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(std::nan(""));
}

// Writes colours in a normal form rather than as they were set. 0xFFFF0000 gives "#ff0000", while
// 0x80FF0000 has an alpha of 128 / 255, rounded to two decimals, and gives "rgba(255, 0, 0, 0.5)".
std::string ColorText(uint32_t argb) {
  const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF, a = argb >> 24;
  char text[64];
  if (a == 255) {
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", r, g, b);
  } else {
    std::snprintf(text, sizeof(text), "rgba(%u, %u, %u, %g)", r, g, b, std::round(a / 255.0 * 100) / 100);
  }
  return text;
}

// Anything but the exact word, a missing argument included, selects the nonzero winding rule.
bool EvenOdd(const Info& info) { return info.Length() > 0 && Utf8Of(info.GetIsolate(), info[0]) == "evenodd"; }

// The pixels `value` shows: a canvas's, or a loaded image's; null for anything else.
std::shared_ptr<const gfx::Bitmap> PixelsOf(Frame& frame, v8::Local<v8::Value> value) {
  // Nodes of another document are refused. A canvas on which getContext was never called has no
  // entry in the table and so gives null, as does one without a surface.
  dom::Node* node = NodeWrapperTable::NodeOf(value);
  if (!node || &node->document() != &frame.document()) return nullptr;
  if (node->IsHtmlElement("canvas")) {
    CanvasContext2D* canvas = frame.canvases().Find(*node);
    return canvas ? canvas->Snapshot() : nullptr;
  }
  if (node->IsHtmlElement("img")) {
    const ImageInfo* image = frame.images().Find(*node);
    return image ? image->pixels : nullptr;
  }
  return nullptr;
}

// Adds the usual prefix naming the method. It only schedules the exception in V8, so the caller
// must return right after.
void ThrowContextError(v8::Isolate* isolate, const char* method, const std::string& name, const std::string& what) {
  ThrowDomException(isolate, name,
                    std::string("Failed to execute '") + method + "' on 'CanvasRenderingContext2D': " + what);
}

// Builds a plain object with width, height and data, not an instance of a class, which is why
// putImageData recognises its argument by these properties. The bytes are copied into a buffer
// that V8 owns. An empty result means setting a property failed.
v8::MaybeLocal<v8::Object> NewImageData(v8::Local<v8::Context> context, int width, int height,
                                        const std::vector<uint8_t>& rgba) {
  v8::Isolate* isolate = context->GetIsolate();
  std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(isolate, rgba.size());
  std::copy(rgba.begin(), rgba.end(), static_cast<uint8_t*>(store->Data()));
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, std::move(store));
  v8::Local<v8::Object> image = v8::Object::New(isolate);
  if (image->Set(context, ScriptText(isolate, "width"), v8::Integer::New(isolate, width)).IsNothing() ||
      image->Set(context, ScriptText(isolate, "height"), v8::Integer::New(isolate, height)).IsNothing() ||
      image->Set(context, ScriptText(isolate, "data"), v8::Uint8ClampedArray::New(buffer, 0, rgba.size()))
          .IsNothing()) {
    return {};
  }
  return image;
}

// The size of an ImageData to make, with its bytes; false with the exception thrown for a size no canvas has.
bool ImageDataSize(const Info& info, const char* method, double width, double height, int* w, int* h) {
  // The checks run in this order because each relies on the one before: truncation needs finite
  // numbers, and the size limit needs sides that are not zero.
  if (!std::isfinite(width) || !std::isfinite(height)) {
    info.GetIsolate()->ThrowException(v8::Exception::TypeError(ScriptText(
        info.GetIsolate(), std::string("Failed to execute '") + method +
                               "' on 'CanvasRenderingContext2D': The provided double value is non-finite.")));
    return false;
  }
  // Fractions are cut before the test, so a width of 0.5 counts as 0 and throws. When both sides
  // are 0 the message names the width.
  if (std::trunc(width) == 0 || std::trunc(height) == 0) {
    ThrowContextError(info.GetIsolate(), method, "IndexSizeError",
                      std::string("The source ") + (std::trunc(width) == 0 ? "width" : "height") + " is 0.");
    return false;
  }
  // Computed in double so that huge sizes cannot overflow. Both sides are at least 1 by now, so
  // limiting the product limits each side as well, ahead of the casts to int. For -20.7 x 10 the
  // result is 20 * 10 * 4 = 800 bytes.
  const double bytes = std::abs(std::trunc(width)) * std::abs(std::trunc(height)) * 4;
  if (bytes > static_cast<double>(kMaxImageDataBytes)) {
    info.GetIsolate()->ThrowException(v8::Exception::RangeError(
        ScriptText(info.GetIsolate(), std::string("Failed to execute '") + method +
                                          "' on 'CanvasRenderingContext2D': Out of memory at ImageData creation")));
    return false;
  }
  *w = static_cast<int>(std::trunc(width));
  *h = static_cast<int>(std::trunc(height));
  // The sign is kept in the results, so -20.7 comes out as -20. Callers decide what a negative
  // side means: createImageData drops the sign, getImageData reads backwards from the corner.
  return true;
}

// Fills the template from which a context object is made. The callbacks capture nothing, as V8
// takes plain function pointers, so they reach their data through `info` alone. DontEnum keeps the
// members out of for-in loops.
void InstallContextMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> context_template) {
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    context_template->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback), v8::DontEnum);
  };
  auto property = [&](const char* name, v8::FunctionCallback get, v8::FunctionCallback set) {
    context_template->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, get),
                                          v8::FunctionTemplate::New(isolate, set), v8::DontEnum);
  };
  // Hands back the very wrapper that getContext was called on, so a script can compare it with its
  // element. The empty setter makes an assignment do nothing.
  property(
      "canvas",
      [](const Info& info) {
        if (ContextCall call(info); call) info.GetReturnValue().Set(call.canvas_wrapper);
      },
      [](const Info&) {});
  // Reading gives the normal form from ColorText, not the text that was assigned. A value that is
  // not a string, or a string that does not parse as a colour, leaves the current colour alone
  // without an error.
  property(
      "fillStyle",
      [](const Info& info) {
        if (ContextCall call(info); call)
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), ColorText(call.context->state().fill_color)));
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1 || !info[0]->IsString()) return;
        if (std::optional<uint32_t> color = css::ParseCssColorString(Utf8Of(info.GetIsolate(), info[0])))
          call.context->state().fill_color = *color;
      });
  // Follows the same rules as fillStyle, on the colour that ApplyStroke uses.
  property(
      "strokeStyle",
      [](const Info& info) {
        if (ContextCall call(info); call)
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), ColorText(call.context->state().stroke_color)));
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1 || !info[0]->IsString()) return;
        if (std::optional<uint32_t> color = css::ParseCssColorString(Utf8Of(info.GetIsolate(), info[0])))
          call.context->state().stroke_color = *color;
      });
  // Zero, negative and non-finite widths are ignored, so the previous width stays. These checks
  // matter because ApplyStroke hands the value to cairo unchecked.
  property(
      "lineWidth",
      [](const Info& info) {
        if (ContextCall call(info); call) info.GetReturnValue().Set(call.context->state().line_width);
      },
      [](const Info& info) {
        ContextCall call(info);
        const double width = Number(info, 0);
        if (call && std::isfinite(width) && width > 0) call.context->state().line_width = width;
      });
  // Accepts the same range as lineWidth: finite and above zero.
  property(
      "miterLimit",
      [](const Info& info) {
        if (ContextCall call(info); call) info.GetReturnValue().Set(call.context->state().miter_limit);
      },
      [](const Info& info) {
        ContextCall call(info);
        const double limit = Number(info, 0);
        if (call && std::isfinite(limit) && limit > 0) call.context->state().miter_limit = limit;
      });
  // Values outside 0 to 1 are ignored rather than clamped: assigning 1.5 after 0.4 leaves 0.4.
  property(
      "globalAlpha",
      [](const Info& info) {
        if (ContextCall call(info); call) info.GetReturnValue().Set(call.context->state().global_alpha);
      },
      [](const Info& info) {
        ContextCall call(info);
        const double alpha = Number(info, 0);
        if (call && std::isfinite(alpha) && alpha >= 0 && alpha <= 1) call.context->state().global_alpha = alpha;
      });
  // Reading returns the last accepted text exactly as it was assigned. SetFont's result is not
  // needed here, since it leaves the old font in place when it fails.
  property(
      "font",
      [](const Info& info) {
        if (ContextCall call(info); call)
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), call.context->state().font));
      },
      [](const Info& info) {
        if (ContextCall call(info); call && info.Length() > 0)
          call.context->SetFont(Utf8Of(info.GetIsolate(), info[0]));
      });
  // The getter treats butt as the remaining case, and the setter matches exact lower-case words,
  // so an unknown word changes nothing. lineJoin below works the same way, with miter as its
  // remaining case.
  property(
      "lineCap",
      [](const Info& info) {
        ContextCall call(info);
        if (!call) return;
        const auto cap = call.context->state().line_cap;
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), cap == CanvasContext2D::LineCap::kRound    ? "round"
                                                                : cap == CanvasContext2D::LineCap::kSquare ? "square"
                                                                                                           : "butt"));
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1) return;
        const std::string cap = Utf8Of(info.GetIsolate(), info[0]);
        if (cap == "butt") call.context->state().line_cap = CanvasContext2D::LineCap::kButt;
        if (cap == "round") call.context->state().line_cap = CanvasContext2D::LineCap::kRound;
        if (cap == "square") call.context->state().line_cap = CanvasContext2D::LineCap::kSquare;
      });
  property(
      "lineJoin",
      [](const Info& info) {
        ContextCall call(info);
        if (!call) return;
        const auto join = call.context->state().line_join;
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), join == CanvasContext2D::LineJoin::kRound   ? "round"
                                                                : join == CanvasContext2D::LineJoin::kBevel ? "bevel"
                                                                                                            : "miter"));
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1) return;
        const std::string join = Utf8Of(info.GetIsolate(), info[0]);
        if (join == "miter") call.context->state().line_join = CanvasContext2D::LineJoin::kMiter;
        if (join == "round") call.context->state().line_join = CanvasContext2D::LineJoin::kRound;
        if (join == "bevel") call.context->state().line_join = CanvasContext2D::LineJoin::kBevel;
      });
  // One table serves both directions, name to value and value to name, so a new alignment is added
  // in a single place. It is static so that the callbacks can use it without capturing it.
  static constexpr std::pair<const char*, CanvasContext2D::TextAlign> kAligns[] = {
      {"start", CanvasContext2D::TextAlign::kStart},
      {"end", CanvasContext2D::TextAlign::kEnd},
      {"left", CanvasContext2D::TextAlign::kLeft},
      {"right", CanvasContext2D::TextAlign::kRight},
      {"center", CanvasContext2D::TextAlign::kCenter}};
  property(
      "textAlign",
      [](const Info& info) {
        ContextCall call(info);
        if (!call) return;
        for (const auto& [name, align] : kAligns) {
          if (align == call.context->state().text_align) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), name));
        }
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1) return;
        const std::string text = Utf8Of(info.GetIsolate(), info[0]);
        for (const auto& [name, align] : kAligns) {
          if (text == name) call.context->state().text_align = align;
        }
      });
  // Used like kAligns, by the getter and setter of textBaseline. An unknown word matches no entry
  // and keeps the old baseline.
  static constexpr std::pair<const char*, CanvasContext2D::TextBaseline> kBaselines[] = {
      {"alphabetic", CanvasContext2D::TextBaseline::kAlphabetic},   {"top", CanvasContext2D::TextBaseline::kTop},
      {"hanging", CanvasContext2D::TextBaseline::kHanging},         {"middle", CanvasContext2D::TextBaseline::kMiddle},
      {"ideographic", CanvasContext2D::TextBaseline::kIdeographic}, {"bottom", CanvasContext2D::TextBaseline::kBottom}};
  property(
      "textBaseline",
      [](const Info& info) {
        ContextCall call(info);
        if (!call) return;
        for (const auto& [name, baseline] : kBaselines) {
          if (baseline == call.context->state().text_baseline)
            info.GetReturnValue().Set(ScriptText(info.GetIsolate(), name));
        }
      },
      [](const Info& info) {
        ContextCall call(info);
        if (!call || info.Length() < 1) return;
        const std::string text = Utf8Of(info.GetIsolate(), info[0]);
        for (const auto& [name, baseline] : kBaselines) {
          if (text == name) call.context->state().text_baseline = baseline;
        }
      });

  // The methods from here on mostly forward to CanvasContext2D. Called on an object without a live
  // context they return undefined and throw nothing.
  method("save", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Save();
  });
  method("restore", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Restore();
  });
  method("translate", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Translate(Number(info, 0), Number(info, 1));
  });
  method("rotate", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Rotate(Number(info, 0));
  });
  method("scale", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Scale(Number(info, 0), Number(info, 1));
  });
  method("transform", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->Transform(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4),
                              Number(info, 5));
  });
  method("setTransform", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->SetTransform(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4),
                                 Number(info, 5));
  });
  // The six numbers are the identity matrix, so user coordinates are canvas pixels again. Unlike
  // restore, this leaves the clip, the colours and the saved stack untouched.
  method("resetTransform", [](const Info& info) {
    if (ContextCall call(info); call) call.context->SetTransform(1, 0, 0, 1, 0, 0);
  });
  method("fillRect", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->FillRect(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3));
  });
  method("strokeRect", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->StrokeRect(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3));
  });
  method("clearRect", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->ClearRect(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3));
  });
  method("beginPath", [](const Info& info) {
    if (ContextCall call(info); call) call.context->BeginPath();
  });
  method("closePath", [](const Info& info) {
    if (ContextCall call(info); call) call.context->ClosePath();
  });
  method("moveTo", [](const Info& info) {
    if (ContextCall call(info); call) call.context->MoveTo(Number(info, 0), Number(info, 1));
  });
  method("lineTo", [](const Info& info) {
    if (ContextCall call(info); call) call.context->LineTo(Number(info, 0), Number(info, 1));
  });
  method("rect", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->Rect(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3));
  });
  // A negative radius throws here, whereas CanvasContext2D::Arc would just ignore it. A missing
  // radius is NaN, which is not below zero, so it passes this test and Arc then drops the call.
  method("arc", [](const Info& info) {
    ContextCall call(info);
    if (!call) return;
    if (Number(info, 2) < 0) {
      ThrowContextError(info.GetIsolate(), "arc", "IndexSizeError",
                        "The radius provided (" + Utf8Of(info.GetIsolate(), info[2]) + ") is negative.");
      return;
    }
    // The direction is optional and follows JavaScript truthiness; without it the arc runs
    // clockwise.
    call.context->Arc(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4),
                      info.Length() > 5 && info[5]->BooleanValue(info.GetIsolate()));
  });
  method("quadraticCurveTo", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->QuadraticCurveTo(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3));
  });
  method("bezierCurveTo", [](const Info& info) {
    if (ContextCall call(info); call)
      call.context->BezierCurveTo(Number(info, 0), Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4),
                                  Number(info, 5));
  });
  method("fill", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Fill(EvenOdd(info));
  });
  method("stroke", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Stroke();
  });
  method("clip", [](const Info& info) {
    if (ContextCall call(info); call) call.context->Clip(EvenOdd(info));
  });
  // Needs at least the text. Missing coordinates become NaN, and ShowText then draws nothing.
  method("fillText", [](const Info& info) {
    if (ContextCall call(info); call && info.Length() > 0)
      call.context->FillText(Utf8Of(info.GetIsolate(), info[0]), Number(info, 1), Number(info, 2));
  });
  method("strokeText", [](const Info& info) {
    if (ContextCall call(info); call && info.Length() > 0)
      call.context->StrokeText(Utf8Of(info.GetIsolate(), info[0]), Number(info, 1), Number(info, 2));
  });
  // Returns a new plain object whose one property is the advance width. Without an argument it
  // measures the empty text.
  method("measureText", [](const Info& info) {
    ContextCall call(info);
    if (!call) return;
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    v8::Local<v8::Object> metrics = v8::Object::New(info.GetIsolate());
    const double width = call.context->MeasureText(info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "");
    if (metrics->Set(context, ScriptText(info.GetIsolate(), "width"), v8::Number::New(info.GetIsolate(), width))
            .IsJust())
      info.GetReturnValue().Set(metrics);
  });
  method("drawImage", [](const Info& info) {
    ContextCall call(info);
    if (!call || info.Length() < 3) return;
    // Holding the shared pointer for the whole call matters when a canvas is drawn onto itself:
    // the drawing drops the canvas's own reference to its snapshot, but these pixels stay alive
    // and unchanged.
    std::shared_ptr<const gfx::Bitmap> pixels = PixelsOf(*call.frame, info[0]);
    if (!pixels) return;
    const double w = pixels->width(), h = pixels->height();
    // The argument count picks the form: nine or more give source and destination rectangles, five
    // to eight a destination rectangle, three or four just a position.
    if (info.Length() >= 9) {
      call.context->DrawImage(*pixels, Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4),
                              Number(info, 5), Number(info, 6), Number(info, 7), Number(info, 8));
    } else if (info.Length() >= 5) {
      // Scales the whole image into the destination: a 100 x 50 image drawn at (10, 10, 200, 100)
      // comes out twice as large.
      call.context->DrawImage(*pixels, 0, 0, w, h, Number(info, 1), Number(info, 2), Number(info, 3), Number(info, 4));
    } else {
      // Repeats the image's own size as the destination size, so it is drawn unscaled apart from
      // the current transform.
      call.context->DrawImage(*pixels, 0, 0, w, h, Number(info, 1), Number(info, 2), w, h);
    }
  });
  method("createImageData", [](const Info& info) {
    ContextCall call(info);
    int width = 0, height = 0;
    if (!call || !ImageDataSize(info, "createImageData", Number(info, 0), Number(info, 1), &width, &height)) return;
    // There is no corner to reach back from here, so a negative size only loses its sign: (-20,
    // 10) makes a transparent 20 x 10 image.
    width = std::abs(width);
    height = std::abs(height);
    v8::Local<v8::Object> image;
    if (NewImageData(info.GetIsolate()->GetCurrentContext(), width, height,
                     std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0))
            .ToLocal(&image))
      info.GetReturnValue().Set(image);
  });
  method("getImageData", [](const Info& info) {
    ContextCall call(info);
    int width = 0, height = 0;
    // The size is checked before the position, so a bad size throws while a non-finite position
    // merely returns undefined.
    if (!call || !ImageDataSize(info, "getImageData", Number(info, 2), Number(info, 3), &width, &height)) return;
    double x = Number(info, 0), y = Number(info, 1);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A negative size reaches back from the corner.
    if (width < 0) {
      // For getImageData(50, 10, -20, 5) x becomes 30 and the width 20, which reads columns 30 to
      // 49. CanvasContext2D::GetImageData depends on both sides being positive by this point.
      x += width;
      width = -width;
    }
    if (height < 0) {
      y += height;
      height = -height;
    }
    // Rounds down, so -0.5 becomes -1 rather than 0. The clamp comes before the cast because
    // converting a double outside int's range is undefined; a position that far off reads as
    // transparent anyway.
    const int left = static_cast<int>(std::clamp(std::floor(x), -1e9, 1e9));
    const int top = static_cast<int>(std::clamp(std::floor(y), -1e9, 1e9));
    v8::Local<v8::Object> image;
    if (NewImageData(info.GetIsolate()->GetCurrentContext(), width, height,
                     call.context->GetImageData(left, top, width, height))
            .ToLocal(&image))
      info.GetReturnValue().Set(image);
  });
  method("putImageData", [](const Info& info) {
    ContextCall call(info);
    if (!call || info.Length() < 3 || !info[0]->IsObject()) return;
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    v8::Local<v8::Object> image = info[0].As<v8::Object>();
    v8::Local<v8::Value> width, height, data;
    // Any object with these properties is accepted, provided that `data` is a Uint8ClampedArray;
    // the type matters because the array is read as raw bytes below.
    if (!image->Get(context, ScriptText(info.GetIsolate(), "width")).ToLocal(&width) ||
        !image->Get(context, ScriptText(info.GetIsolate(), "height")).ToLocal(&height) ||
        !image->Get(context, ScriptText(info.GetIsolate(), "data")).ToLocal(&data) || !data->IsUint8ClampedArray()) {
      info.GetIsolate()->ThrowException(v8::Exception::TypeError(ScriptText(
          info.GetIsolate(),
          "Failed to execute 'putImageData' on 'CanvasRenderingContext2D': parameter 1 is not of type 'ImageData'.")));
      return;
    }
    v8::Local<v8::Uint8ClampedArray> array = data.As<v8::Uint8ClampedArray>();
    // Works on a copy of the bytes, taken from the array's own view of its buffer.
    std::vector<uint8_t> rgba(array->ByteLength());
    array->CopyContents(rgba.data(), rgba.size());
    const double x = Number(info, 1), y = Number(info, 2);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A script may have changed width, height or data since the object was made. PutImageData
    // compares them and writes nothing unless the byte count is width x height x 4, and a width or
    // height that does not convert to a number counts as 0.
    call.context->PutImageData(rgba, width->Int32Value(context).FromMaybe(0), height->Int32Value(context).FromMaybe(0),
                               static_cast<int>(std::clamp(std::floor(x), -1e9, 1e9)),
                               static_cast<int>(std::clamp(std::floor(y), -1e9, 1e9)));
  });
}

// Serves the setters of both width and height. The value is stored as the element's attribute, and
// the drawing context, if there is one, is then resized from the attributes.
void SetDimension(const Info& info, const char* name) {
  CanvasCall call(info);
  if (!call.canvas || info.Length() < 1) return;
  const double value = info[0]->NumberValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  // Fractions are cut, so 12.7 becomes 12. Negative, non-finite and larger values than a billion
  // are stored as 0, which leaves the canvas without a surface. The range test also keeps the cast
  // within int.
  const int pixels = std::isfinite(value) && value >= 0 && value <= 1e9 ? static_cast<int>(value) : 0;
  // The attribute has to be written first, since the resize below reads both sides back from the
  // attributes.
  SetAttributeFromScript(*call.frame, *call.canvas, name, std::to_string(pixels));
  // Setting either side clears the canvas and its state, even to the same size.
  if (CanvasContext2D* context = call.frame->canvases().Find(*call.canvas))
    context->Resize(CanvasWidth(*call.canvas), CanvasHeight(*call.canvas));
}

}  // namespace

// Puts the canvas members on the template for element wrappers. CanvasCall tells the elements
// apart, so on anything but a canvas the getters and methods return undefined and the setters do
// nothing.
void InstallCanvasMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template) {
  element_template->SetAccessorProperty(
      ScriptText(isolate, "width"),
      v8::FunctionTemplate::New(isolate,
                                [](const Info& info) {
                                  CanvasCall call(info);
                                  // Read from the attribute, not from the drawing context, so it
                                  // also works before getContext was ever called.
                                  if (call.canvas) info.GetReturnValue().Set(CanvasWidth(*call.canvas));
                                }),
      v8::FunctionTemplate::New(isolate, [](const Info& info) { SetDimension(info, "width"); }), v8::DontEnum);
  element_template->SetAccessorProperty(
      ScriptText(isolate, "height"),
      v8::FunctionTemplate::New(isolate,
                                [](const Info& info) {
                                  CanvasCall call(info);
                                  if (call.canvas) info.GetReturnValue().Set(CanvasHeight(*call.canvas));
                                }),
      v8::FunctionTemplate::New(isolate, [](const Info& info) { SetDimension(info, "height"); }), v8::DontEnum);
  element_template->Set(
      isolate, "getContext",
      v8::FunctionTemplate::New(
          isolate,
          [](const Info& info) {
            CanvasCall call(info);
            if (!call.canvas) return;
            v8::Isolate* isolate = info.GetIsolate();
            // "2d" is the only kind of context offered; any other name, or none, gives null, by
            // which scripts detect a missing feature.
            if (info.Length() < 1 || Utf8Of(isolate, info[0]) != "2d") return info.GetReturnValue().SetNull();
            v8::Local<v8::Context> context = isolate->GetCurrentContext();
            v8::Local<v8::Object> wrapper = info.This();
            v8::Local<v8::Value> cached;
            // Later calls return the same object, so properties a script has put on it survive and
            // comparisons hold.
            if (wrapper->GetPrivate(context, PrivateKey(isolate, kContextKey)).ToLocal(&cached) && cached->IsObject())
              return info.GetReturnValue().Set(cached);
            // Must happen before the script gets the object, because ContextCall only looks the
            // drawing context up and never creates it.
            call.frame->canvases().GetOrCreate(*call.canvas, CanvasWidth(*call.canvas), CanvasHeight(*call.canvas));
            v8::Local<v8::ObjectTemplate> context_template = v8::ObjectTemplate::New(isolate);
            // The template is built anew for each context object, which the cached link above
            // limits to once per wrapper.
            InstallContextMembers(isolate, context_template);
            v8::Local<v8::Object> made;
            // The link from the wrapper is set last, so a context object that failed to get its
            // own link to the canvas is never cached. On failure the call returns without a value.
            if (!context_template->NewInstance(context).ToLocal(&made) ||
                made->SetPrivate(context, PrivateKey(isolate, kContextCanvasKey), wrapper).IsNothing() ||
                wrapper->SetPrivate(context, PrivateKey(isolate, kContextKey), made).IsNothing()) {
              return;
            }
            info.GetReturnValue().Set(made);
          }),
      v8::DontEnum);
  element_template->Set(
      isolate, "toDataURL",
      v8::FunctionTemplate::New(
          isolate,
          [](const Info& info) {
            CanvasCall call(info);
            if (!call.canvas) return;
            // Uses Find rather than GetOrCreate, so asking for the picture does not give the
            // canvas a drawing context as a side effect.
            CanvasContext2D* canvas = call.frame->canvases().Find(*call.canvas);
            std::shared_ptr<const gfx::Bitmap> pixels = canvas ? canvas->Snapshot() : nullptr;
            std::optional<gfx::Bitmap> blank;
            if (!pixels) {
              // A canvas never drawn on is transparent at its size.
              blank = gfx::Bitmap::Allocate(CanvasWidth(*call.canvas), CanvasHeight(*call.canvas),
                                            gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
            }
            // Points into either `pixels` or `blank`, which both outlive the encoding. It is null
            // when there is no snapshot and the blank bitmap could not be allocated either.
            const gfx::Bitmap* shown = pixels ? pixels.get() : blank ? &*blank : nullptr;
            std::optional<std::vector<uint8_t>> png =
                shown && !shown->empty() ? gfx::PngCodec::Encode(*shown) : std::nullopt;
            // The result is PNG whatever the arguments are, since none is read. An empty canvas, a
            // failed allocation and a failed encoding all end in "data:,", a valid URL without
            // content, so scripts always get a string.
            const std::string url =
                png ? "data:image/png;base64," +
                          base::Base64Encode(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))
                    : "data:,";
            info.GetReturnValue().Set(ScriptText(info.GetIsolate(), url));
          }),
      v8::DontEnum);
}

}  // namespace web
