/*
 * Fetches images and style sheets through the frame's loader and applies the answers as they
 * arrive. An image's answer updates its ImageInfo, marks the document changed and fires an event
 * at the element; a style sheet is gathered with its imports and inserted as one text once the
 * last answer is in. Both report failed loads to the frame's client as console errors. An image's
 * generation number ties an answer to the request that is still wanted.
 */
#include "engine/renderer/web/document_subresources.h"

#include <v8.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/css/style_imports.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"
#include "engine/renderer/web/uncaught_exception.h"
#include "engine/renderer/web/window_page_members.h"

namespace web {
namespace {

void ReportLoadFailure(Frame& frame, const net::Url& url, int net_error) {
  if (!frame.client()) return;
  frame.client()->DidAddConsoleMessage(frame, ConsoleLevel::kError,
                                       "Failed to load resource: " + net::ErrorToString(net_error), 0, url.spec());
}

void FinishImageLoad(Frame* frame, dom::Node* image, int generation, ResourceFetchResponse response) {
  ImageInfo* info = frame->images().Find(*image);
  // If src changes while load 1 is in flight, Start makes the generation 2, and the late answer
  // carrying 1 is dropped here without an event or console message.
  if (!info || info->generation != generation) return;
  std::optional<gfx::Bitmap> pixels;
  if (response.net_error != net::OK) {
    ReportLoadFailure(*frame, response.url, response.net_error);
  } else if (frame->client()) {
    // Pixels stay empty when the fetch failed, when decoding failed or when there is no client to
    // decode; all three leave the image broken with size 0 by 0.
    pixels = frame->client()->DecodeImage(response.body);
  }
  info->state = pixels ? ImageState::kLoaded : ImageState::kBroken;
  info->natural_width = pixels ? static_cast<int>(pixels->width()) : 0;
  info->natural_height = pixels ? static_cast<int>(pixels->height()) : 0;
  info->pixels = pixels ? std::make_shared<const gfx::Bitmap>(std::move(*pixels)) : nullptr;
  // The page shows the image now: its layout is derived again.
  image->document().NoteChange();
  // Kept last because a handler may set src again and reset the info. Moving the bitmap out above
  // leaves the optional engaged, so testing pixels still tells success from failure.
  DispatchElementEvent(*frame, *image, pixels ? "load" : "error");
}

// One style sheet with its imports: the texts arrive in any order and go to the list in import order. Each
// request in flight holds the load; answers the loader drops (the document went) end it with nothing inserted.
class StyleSheetLoad : public std::enable_shared_from_this<StyleSheetLoad> {
 public:
  // Must be owned by a shared_ptr before Fetch is called, since Fetch uses shared_from_this. After
  // that the pending callbacks alone keep the object alive.
  explicit StyleSheetLoad(Frame& frame) : frame_(frame) {}

  // The slot is reserved when the request starts, so the index is fixed by request order and does
  // not depend on which answer comes first.
  size_t Fetch(const net::Url& url, int depth) {
    const size_t index = sheets_.size();
    sheets_.emplace_back();
    ++pending_;
    ResourceFetchRequest request;
    request.url = url;
    frame_.subresource_loader().Start(
        std::move(request), true,
        base::BindOnce(
            [](std::shared_ptr<StyleSheetLoad> load, size_t index, net::Url url, int depth,
               ResourceFetchResponse response) { load->Done(index, std::move(url), depth, std::move(response)); },
            shared_from_this(), index, url, depth));
    return index;
  }

 private:
  static constexpr int kMaxImportDepth = 16;
  struct Sheet {
    std::string css;
    std::vector<size_t> imports;
  };

  void Done(size_t index, net::Url url, int depth, ResourceFetchResponse response) {
    if (response.net_error != net::OK) {
      ReportLoadFailure(frame_, url, response.net_error);
    } else {
      std::string css(response.body.begin(), response.body.end());
      std::vector<std::string> imports = css::ImportUrls(css);
      // Indexed anew on each use: Fetch below appends to sheets_ and may reallocate it, so a
      // reference held across the loop would dangle.
      sheets_[index].css = std::move(css);
      for (const std::string& import : imports) {
        const net::Url import_url = url.Resolve(import);
        // The depth test precedes the insert, so an import refused for depth is not marked as
        // seen. Two sheets that import the same address fetch it once, for whichever answer is
        // handled first.
        if (!import_url.is_valid() || depth >= kMaxImportDepth || !seen_.insert(import_url.spec()).second) continue;
        const size_t child = Fetch(import_url, depth + 1);
        sheets_[index].imports.push_back(child);
      }
    }
    // Imports were counted in the loop above before this sheet is counted off, so zero means
    // nothing is outstanding. A sheet with two imports goes 1, 3, 2, then 1 and 0 as they finish.
    // A failed sheet counts down too and contributes no text.
    if (--pending_ > 0) return;
    std::string css;
    Append(0, css);
    if (!css.empty()) frame_.inserted_style_sheets().Insert(css, StyleSheetOrigin::kAuthor);
  }

  // An imported sheet's rules come before those of the sheet that imports it.
  void Append(size_t index, std::string& css) {
    // If sheet 0 imports 1 and 2, the result is the text of 1, then 2, then 0. Later rules win
    // ties in the cascade, so the importing sheet can override what it imports. Empty sheets add
    // no newline.
    for (size_t child : sheets_[index].imports) Append(child, css);
    if (!css.empty() && !sheets_[index].css.empty()) css += '\n';
    css += sheets_[index].css;
  }

  Frame& frame_;
  std::vector<Sheet> sheets_;
  std::set<std::string> seen_;
  int pending_ = 0;
};

}  // namespace

ImageInfo* DocumentImages::Find(const dom::Node& image) {
  auto found = images_.find(&image);
  return found == images_.end() ? nullptr : &found->second;
}

// The old state and pixels are discarded but the count carries on, from 1 for an element's first
// load. The returned reference survives later insertions, as map nodes do not move.
ImageInfo& DocumentImages::Start(const dom::Node& image) {
  ImageInfo& info = images_[&image];
  const int generation = info.generation + 1;
  info = ImageInfo();
  info.generation = generation;
  return info;
}

// Rel is a list of tokens compared without regard to ASCII case, so "alternate StyleSheet" matches
// while "stylesheets" does not.
bool IsStyleSheetLink(const dom::Node& element) {
  const std::string* rel = element.GetAttribute("rel");
  if (!element.IsHtmlElement("link") || !rel) return false;
  for (const std::string& token :
       base::SplitString(*rel, " \t\n\f\r", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (base::EqualsCaseInsensitiveASCII(token, "stylesheet")) return true;
  }
  return false;
}

void StartImageLoad(Frame& frame, dom::Node& image) {
  const std::string* src = image.GetAttribute("src");
  // Started before the address is checked, so that even an unusable src invalidates an answer
  // still on its way for the previous one.
  ImageInfo& info = frame.images().Start(image);
  const net::Url url = src && !src->empty() ? frame.url().Resolve(*src) : net::Url();
  if (!url.is_valid()) {
    info.state = ImageState::kBroken;
    // An empty or unresolvable src fires an error event at once, inside this call; an image with
    // no src attribute becomes broken silently.
    if (src) DispatchElementEvent(frame, image, "error");
    return;
  }
  ResourceFetchRequest request;
  request.url = url;
  frame.subresource_loader().Start(std::move(request), true,
                                   base::BindOnce(&FinishImageLoad, &frame, &image, info.generation));
}

void StartStyleSheetLoad(Frame& frame, dom::Node& link) {
  const std::string* href = link.GetAttribute("href");
  const net::Url url = href ? frame.url().Resolve(*href) : net::Url();
  if (!url.is_valid()) return;
  auto load = std::make_shared<StyleSheetLoad>(frame);
  load->Fetch(url, 0);
}

void DispatchElementEvent(Frame& frame, dom::Node& element, const std::string& type) {
  // Asked first so that an event alone does not bring a script context into being: without a main
  // world there can be no listeners.
  if (!frame.script_contexts().HasContext(kMainWorldId)) return;
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(kMainWorldId);
  v8::Local<v8::Object> wrapper;
  if (context.IsEmpty() || !frame.script_contexts().WrapperFor(kMainWorldId, element).ToLocal(&wrapper)) return;
  v8::Context::Scope context_scope(context);
  // Promise jobs queued by the handlers run when this scope closes, before control returns to the
  // loader or parser.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> event_constructor;
  v8::Local<v8::Value> type_text = ScriptText(isolate, type);
  v8::Local<v8::Object> event;
  // Event is looked up on the page's global at call time. If script has removed it or constructing
  // fails, no event is sent and the TryCatch swallows the exception.
  if (!context->Global()->Get(context, ScriptText(isolate, "Event")).ToLocal(&event_constructor) ||
      !event_constructor->IsFunction() ||
      !event_constructor.As<v8::Function>()->NewInstance(context, 1, &type_text).ToLocal(&event)) {
    return;
  }
  v8::Local<v8::Value> dispatch;
  v8::Local<v8::Value> handler;
  v8::Local<v8::Value> event_value = event;
  v8::Local<v8::Value> ignored;
  bool ran = false;
  if (wrapper->Get(context, ScriptText(isolate, "dispatchEvent")).ToLocal(&dispatch) && dispatch->IsFunction()) {
    // The return value is dropped, so a handler cannot cancel anything through it.
    ran = dispatch.As<v8::Function>()->Call(context, wrapper, 1, &event_value).ToLocal(&ignored);
  } else if (wrapper->Get(context, ScriptText(isolate, "on" + type)).ToLocal(&handler) && handler->IsFunction()) {
    ran = handler.As<v8::Function>()->Call(context, wrapper, 1, &event_value).ToLocal(&ignored);
  } else {
    return;
  }
  if (!ran && try_catch.HasCaught()) ReportUncaughtException(context, try_catch.Exception(), try_catch.Message());
}

}  // namespace web
