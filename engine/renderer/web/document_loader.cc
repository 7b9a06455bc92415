#include "engine/renderer/web/document_loader.h"

#include <v8.h>

#include <string>

#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"

namespace web {
namespace {

class PageScriptRunner : public dom::TreeBuilderClient {
 public:
  PageScriptRunner(Frame& frame, DocumentHost* host) : frame_(frame), document_(&frame.document()), host_(host) {}

  dom::BuildStep ElementInserted(dom::Node& element) override {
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
    if ((element.IsHtmlElement("embed") || element.IsHtmlElement("object")) && element.GetAttribute("type")) {
      if (host_) host_->DidFinishPluginElement(frame_, element);
      return StillOurs();
    }
    if (!element.IsHtmlElement("script")) return dom::BuildStep::kContinue;
    if (const std::string* src = element.GetAttribute("src")) {
      const net::Url url = frame_.url().Resolve(*src);
      if (!host_ || !url.is_valid()) return dom::BuildStep::kContinue;
      std::optional<std::string> text = host_->LoadScript(frame_, url);
      if (!text || !IsStillOurDocument()) return StillOurs();
      Run(*text, url.spec());
      return StillOurs();
    }
    Run(element.TextContent(), frame_.url().spec());
    return StillOurs();
  }

 private:
  // A script that committed another document into the frame ends this build.
  dom::BuildStep StillOurs() const { return IsStillOurDocument() ? dom::BuildStep::kContinue : dom::BuildStep::kStop; }
  bool IsStillOurDocument() const { return &frame_.document() == document_; }

  void Run(const std::string& source, const std::string& url) {
    v8::Isolate* isolate = frame_.script_contexts().isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame_.script_contexts().ContextForWorld(kMainWorldId);
    if (context.IsEmpty()) return;
    v8::Context::Scope context_scope(context);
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
    if (!try_catch.HasCaught() || !frame_.client()) return;
    v8::Local<v8::Message> message = try_catch.Message();
    int line = message.IsEmpty() ? 0 : message->GetLineNumber(context).FromMaybe(0);
    std::string text = message.IsEmpty() ? Utf8Of(isolate, try_catch.Exception()) : Utf8Of(isolate, message->Get());
    frame_.client()->DidAddConsoleMessage(frame_, ConsoleLevel::kError, text, line, url);
  }

  Frame& frame_;
  dom::Document* const document_;
  DocumentHost* const host_;
};

}  // namespace

void LoadHtmlDocument(Frame& frame, const net::Url& url, std::string_view html, DocumentHost* host) {
  frame.CommitDocument(url);
  frame.set_ready_state("loading");
  PageScriptRunner runner(frame, host);
  dom::Document* document = &frame.document();
  dom::BuildTreeFromHtml(html, *document, &runner);
  // A script may have committed another document meanwhile: that one keeps its own state.
  if (&frame.document() == document) frame.set_ready_state("interactive");
}

}  // namespace web
