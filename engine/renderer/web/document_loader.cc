/*
 * Loads HTML into a frame: commits a new document, parses the text into it and runs its scripts
 * where the parser meets them or after parsing. LoadHtmlDocument drives this; the tree builder
 * calls PageScriptRunner back for inserted and finished elements, and the runner starts images and
 * style sheets, tells the host of frames and plugins, and runs or queues scripts. A script may
 * commit another document into the frame, so the runner compares the frame's document with its own
 * and stops the build or drops the queued scripts when they differ.
 */
#include "engine/renderer/web/document_loader.h"

#include <v8.h>

#include <string>
#include <vector>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/document_subresources.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/module_script.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"

namespace web {
namespace {

enum class ScriptKind { kClassic, kModule, kNone };

// The type must be lower case and bare: with a parameter, as in "text/javascript; charset=utf-8",
// it matches nothing.
bool IsJavaScriptMimeType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "application/ecmascript", "application/javascript", "application/x-ecmascript", "application/x-javascript",
      "text/ecmascript",        "text/javascript",        "text/javascript1.0",       "text/javascript1.1",
      "text/javascript1.2",     "text/javascript1.3",     "text/javascript1.4",       "text/javascript1.5",
      "text/jscript",           "text/livescript",        "text/x-ecmascript",        "text/x-javascript"};
  for (std::string_view known : kTypes) {
    if (type == known) return true;
  }
  return false;
}

// What a script element's type makes of it: a classic script for no type or a JavaScript MIME type, a module
// for "module", and nothing (a data block) for anything else.
ScriptKind KindOf(const dom::Node& element) {
  const std::string* type = element.GetAttribute("type");
  if (!type) {
    const std::string* language = element.GetAttribute("language");
    if (!language || language->empty()) return ScriptKind::kClassic;
    // A language of "javascript1.5" gives "text/javascript1.5", a classic script; "vbscript" gives
    // no known type and does not run.
    return IsJavaScriptMimeType("text/" + *language) ? ScriptKind::kClassic : ScriptKind::kNone;
  }
  // Turns " Text/JavaScript " into "text/javascript"; a type of blanks alone ends up empty and
  // counts as classic.
  const std::string trimmed = base::ToLowerASCII(base::TrimWhitespaceASCII(*type, base::TRIM_ALL));
  if (trimmed.empty() || IsJavaScriptMimeType(trimmed)) return ScriptKind::kClassic;
  return trimmed == "module" ? ScriptKind::kModule : ScriptKind::kNone;
}

class PageScriptRunner : public dom::TreeBuilderClient {
 public:
  PageScriptRunner(Frame& frame, DocumentHost* host) : frame_(frame), document_(&frame.document()), host_(host) {}

  dom::BuildStep ElementInserted(dom::Node& element) override {
    // Only the document element has the root as its parent; other insertions just check the
    // document.
    if (element.parent() != &document_->root()) return StillOurs();
    frame_.NotifyDocumentElementCreated();
    if (host_ && IsStillOurDocument()) host_->DidCreateDocumentElement(frame_);
    return StillOurs();
  }

  dom::BuildStep ElementFinished(dom::Node& element) override {
    if (element.IsHtmlElement("iframe")) {
      if (host_) host_->DidFinishFrameOwner(frame_, element);
      return StillOurs();
    }
    // Without a type attribute these fall through, and the build goes on without telling the host.
    if ((element.IsHtmlElement("embed") || element.IsHtmlElement("object")) && element.GetAttribute("type")) {
      if (host_) host_->DidFinishPluginElement(frame_, element);
      return StillOurs();
    }
    if (element.IsHtmlElement("img")) {
      StartImageLoad(frame_, element);
      return dom::BuildStep::kContinue;
    }
    if (IsStyleSheetLink(element)) {
      StartStyleSheetLoad(frame_, element);
      return dom::BuildStep::kContinue;
    }
    if (!element.IsHtmlElement("script")) return dom::BuildStep::kContinue;
    const ScriptKind kind = KindOf(element);
    if (kind == ScriptKind::kNone) return dom::BuildStep::kContinue;
    // The defer and async attributes count only with src: an inline classic script runs at once.
    // With both present, async wins.
    if (const std::string* src = element.GetAttribute("src")) {
      const net::Url url = frame_.url().Resolve(*src);
      // Without a host nobody can load external scripts, so they are skipped with no event.
      if (!host_) return dom::BuildStep::kContinue;
      if (!url.is_valid()) {
        DispatchElementEvent(frame_, element, "error");
        return StillOurs();
      }
      // Deferred and async scripts run once the document is parsed: the first in order, the others as they
      // come (in order too, as this renderer loads them one after another).
      if (kind == ScriptKind::kModule || element.GetAttribute("defer") || element.GetAttribute("async")) {
        (element.GetAttribute("async") ? async_ : deferred_).push_back({&element, url});
        return dom::BuildStep::kContinue;
      }
      RunExternal(element, url, kind);
      return StillOurs();
    }
    if (kind == ScriptKind::kModule) {
      // An inline module runs after parsing, as a deferred one.
      inline_modules_.push_back({&element, frame_.url()});
      return dom::BuildStep::kContinue;
    }
    // Runs before the parser goes on, so the script sees the tree only as far as it is built.
    Run(element, element.TextContent(), frame_.url().spec());
    return StillOurs();
  }

  // After parsing: the deferred scripts in document order, then the async ones.
  void RunScriptsAfterParsing() {
    for (auto* list : {&deferred_, &async_}) {
      for (const PendingScript& script : *list) {
        // Each script may commit another document; the rest of the queue belongs to the old one
        // and is dropped.
        if (!IsStillOurDocument()) return;
        RunExternal(*script.element, script.url, KindOf(*script.element));
      }
    }
    for (const PendingScript& script : inline_modules_) {
      if (!IsStillOurDocument()) return;
      RunModuleScript(frame_, modules_, script.element->TextContent(), script.url, host_);
    }
  }

 private:
  // The URL is resolved when the parser finishes the element, so a later change of src does not
  // count.
  struct PendingScript {
    dom::Node* element;
    net::Url url;
  };

  // Runs what the host loaded for `url`, then tells the element how it went.
  void RunExternal(dom::Node& element, const net::Url& url, ScriptKind kind) {
    // The host is not null here: scripts reach this only past the host check in ElementFinished.
    // An empty text is a script that loaded; only an absent one is a failure.
    std::optional<std::string> text = host_->LoadScript(frame_, url);
    if (!IsStillOurDocument()) return;
    if (!text) {
      DispatchElementEvent(frame_, element, "error");
      return;
    }
    if (kind == ScriptKind::kModule) {
      RunModuleScript(frame_, modules_, *text, url, host_);
    } else {
      Run(element, *text, url.spec());
    }
    // The load event fires even for a script that threw or did not compile, since Run reports that
    // itself and returns nothing.
    if (IsStillOurDocument()) DispatchElementEvent(frame_, element, "load");
  }

  // A script that committed another document into the frame ends this build.
  dom::BuildStep StillOurs() const { return IsStillOurDocument() ? dom::BuildStep::kContinue : dom::BuildStep::kStop; }
  // Compares addresses: the frame's document must still be the one the runner was made for.
  bool IsStillOurDocument() const { return &frame_.document() == document_; }

  void Run(dom::Node& element, const std::string& source, const std::string& url) {
    CurrentScriptScope current(frame_, element);
    v8::Isolate* isolate = frame_.script_contexts().isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame_.script_contexts().ContextForWorld(kMainWorldId);
    if (context.IsEmpty()) return;
    v8::Context::Scope context_scope(context);
    // Under V8's scoped policy the microtasks run when the outermost such scope closes. Locals go
    // in reverse order, so that is after try_catch has gone and while the element is still the
    // current script.
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> code;
    if (!v8::String::NewFromUtf8(isolate, source.data(), v8::NewStringType::kNormal, static_cast<int>(source.size()))
             .ToLocal(&code)) {
      return;
    }
    // The tree keeps no positions: a script's lines count from its own first line.
    v8::ScriptOrigin origin(isolate, v8::String::NewFromUtf8(isolate, url.c_str()).ToLocalChecked());
    v8::Local<v8::Script> script;
    if (v8::Script::Compile(context, code, &origin).ToLocal(&script)) {
      v8::Local<v8::Value> ignored;
      if (script->Run(context).ToLocal(&ignored)) return;
    }
    // Reached when compiling or running failed; without a client the error is dropped.
    if (!try_catch.HasCaught() || !frame_.client()) return;
    v8::Local<v8::Message> message = try_catch.Message();
    int line = message.IsEmpty() ? 0 : message->GetLineNumber(context).FromMaybe(0);
    std::string text = message.IsEmpty() ? Utf8Of(isolate, try_catch.Exception()) : Utf8Of(isolate, message->Get());
    frame_.client()->DidAddConsoleMessage(frame_, ConsoleLevel::kError, text, line, url);
  }

  // The element is the document's current script while its script runs; the one before it after.
  class CurrentScriptScope {
   public:
    CurrentScriptScope(Frame& frame, dom::Node& element)
        : frame_(frame), document_(&frame.document()), previous_(frame.current_script()) {
      frame.set_current_script(&element);
    }
    CurrentScriptScope(const CurrentScriptScope&) = delete;
    CurrentScriptScope& operator=(const CurrentScriptScope&) = delete;
    // Scopes can nest, so the earlier element comes back. If the document was replaced, that
    // element belongs to the old one, and null is set instead.
    ~CurrentScriptScope() { frame_.set_current_script(&frame_.document() == document_ ? previous_ : nullptr); }

   private:
    Frame& frame_;
    dom::Document* const document_;
    dom::Node* const previous_;
  };

  Frame& frame_;
  dom::Document* const document_;
  DocumentHost* const host_;
  std::vector<PendingScript> deferred_;
  std::vector<PendingScript> async_;
  std::vector<PendingScript> inline_modules_;
  ModuleMap modules_;
};

}  // namespace

void LoadHtmlDocument(Frame& frame, const net::Url& url, std::string_view html, DocumentHost* host) {
  // The commit must precede the runner, which takes the frame's document at its making as its own.
  frame.CommitDocument(url);
  frame.set_ready_state("loading");
  PageScriptRunner runner(frame, host);
  dom::Document* document = &frame.document();
  dom::BuildTreeFromHtml(html, *document, &runner);
  // A script may have committed another document meanwhile: that one keeps its own state.
  if (&frame.document() != document) return;
  // Set before the queued scripts run, so that they find the document interactive.
  frame.set_ready_state("interactive");
  runner.RunScriptsAfterParsing();
}

}  // namespace web
