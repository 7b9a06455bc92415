/*
 * Installs matchMedia and its two classes by running a script in the context, handing it two
 * native functions: one matches a query against the frame's media, the other dispatches an event.
 * The script gives back an evaluate function, which is kept on the global under a private key;
 * EvaluateMediaQueryLists fetches it from there after the media changed. Each list remembers the
 * answer it last reported, and the comparison with that answer decides whether it hears `change`.
 */
#include "engine/renderer/web/media_query_lists.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/renderer/css/media_query.h"
#include "engine/renderer/web/event_target.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// Install stores under this key and Evaluate reads it back, so both have to use the same one.
// Private properties are not visible to scripts.
constexpr char kEvaluateKey[] = "media-query-lists-evaluate";

// The lists' script: a function of the global and the engine's `native` members (`matches(query)`, and
// `dispatch(target, event)`, which dispatches as the engine's own events are). It answers the function that
// EvaluateMediaQueryLists calls.
constexpr char kMediaQueryLists[] = R"script(
(function (global, native) {
  const made = [];
  const listened = new Set();
  const constructing = Symbol('constructing');
  class MediaQueryListEvent extends global.Event {
    #media;
    #matches;
    constructor(type, init = undefined) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'MediaQueryListEvent': 1 argument required, but only 0 present.");
      }
      super(type, init);
      this.#media = init && init.media !== undefined ? String(init.media) : '';
      this.#matches = !!(init && init.matches);
    }
    get media() { return this.#media; }
    get matches() { return this.#matches; }
  }
  class MediaQueryList extends global.EventTarget {
    #media;
    #reported;
    #handler = null;
    #handlerListener = null;
    constructor(key, media) {
      if (key !== constructing) throw new TypeError("Failed to construct 'MediaQueryList': Illegal constructor");
      super();
      this.#media = media;
      this.#reported = native.matches(media);
    }
    get media() { return this.#media; }
    get matches() { return native.matches(this.#media); }
    get onchange() { return this.#handler; }
    set onchange(handler) {
      this.#handler = typeof handler === 'function' || (handler !== null && typeof handler === 'object') ? handler : null;
      if (this.#handler && !this.#handlerListener) {
        this.#handlerListener = (event) => {
          const handler = this.#handler;
          if (typeof handler === 'function') handler.call(this, event);
        };
        this.addEventListener('change', this.#handlerListener);
      } else if (!this.#handler && this.#handlerListener) {
        this.removeEventListener('change', this.#handlerListener);
        this.#handlerListener = null;
      }
    }
    addEventListener(type, listener, options = undefined) {
      if (String(type) === 'change' && listener) listened.add(this);
      return super.addEventListener(type, listener, options);
    }
    addListener(listener) { if (listener) this.addEventListener('change', listener); }
    removeListener(listener) { if (listener) this.removeEventListener('change', listener); }
    static changed(list) {
      const now = native.matches(list.#media);
      if (now === list.#reported) return false;
      list.#reported = now;
      return true;
    }
    get [Symbol.toStringTag]() { return 'MediaQueryList'; }
  }
  const define = (name, value) =>
    Object.defineProperty(global, name, { value, writable: true, configurable: true, enumerable: false });
  define('MediaQueryListEvent', MediaQueryListEvent);
  define('MediaQueryList', MediaQueryList);
  define('matchMedia', function matchMedia(query) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'matchMedia' on 'Window': 1 argument required, but only 0 present.");
    }
    const list = new MediaQueryList(constructing, String(query));
    made.push(new WeakRef(list));
    return list;
  });
  return () => {
    const changed = [];
    for (let i = 0; i < made.length;) {
      const list = made[i].deref();
      if (!list) {
        made.splice(i, 1);
        continue;
      }
      if (MediaQueryList.changed(list)) changed.push(list);
      ++i;
    }
    for (const list of changed) {
      native.dispatch(list, new MediaQueryListEvent('change', { media: list.media, matches: list.matches }));
    }
  };
})
)script";

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Reads the frame's media at the time of the call, so a list's `matches` follows the viewport
// without being told of a change. A call with no frame or no query leaves undefined.
void Matches(const Info& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame || info.Length() < 1) return;
  info.GetReturnValue().Set(
      css::MatchesMediaQueryList(Utf8Of(info.GetIsolate(), info[0]), frame->layout().Media()));
}

void Dispatch(const Info& info) {
  // The script passes the list and then the event; a call of another shape is dropped.
  if (info.Length() < 2 || !info[1]->IsObject()) return;
  DispatchTrustedEvent(info.GetIsolate()->GetCurrentContext(), info[0], info[1].As<v8::Object>());
}

}  // namespace

// Event and EventTarget must already be on the global, because the script's classes extend them. A
// failure in any step here ends the process through the checked conversions.
void InstallMediaQueryLists(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  native->Set(context, ScriptText(isolate, "matches"), v8::Function::New(context, &Matches).ToLocalChecked()).Check();
  native->Set(context, ScriptText(isolate, "dispatch"), v8::Function::New(context, &Dispatch).ToLocalChecked())
      .Check();
  v8::Local<v8::Script> script = v8::Script::Compile(context, ScriptText(isolate, kMediaQueryLists)).ToLocalChecked();
  // Running the script only yields its outer function; nothing is defined on the global until the
  // call below.
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  // In the order of the script's parameters, global and then native.
  v8::Local<v8::Value> arguments[] = {context->Global(), native};
  // The function answered works in two passes: it first updates the reported answer of every list
  // still alive, then dispatches to those that flipped, so no listener runs in the middle of the
  // comparison. Going from 800 to 500 pixels flips `(min-width: 600px)` to false and fires once; a
  // second evaluation at 500 fires nothing. Lists are held weakly unless a `change` listener was
  // added.
  v8::Local<v8::Value> evaluate = install->Call(context, v8::Undefined(isolate), 2, arguments).ToLocalChecked();
  CHECK(evaluate->IsFunction());
  context->Global()->SetPrivate(context, PrivateKey(isolate, kEvaluateKey), evaluate).Check();
}

void EvaluateMediaQueryLists(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> evaluate;
  // Reading a private key that was never set succeeds with undefined, so the function test is what
  // makes this a no-op in a context without lists.
  if (!context->Global()->GetPrivate(context, PrivateKey(isolate, kEvaluateKey)).ToLocal(&evaluate) ||
      !evaluate->IsFunction()) {
    return;
  }
  // A listener's exception is reported by the dispatch; one the evaluation itself meets has no caller to go to.
  v8::TryCatch try_catch(isolate);
  [[maybe_unused]] v8::MaybeLocal<v8::Value> result =
      evaluate.As<v8::Function>()->Call(context, v8::Undefined(isolate), 0, nullptr);
}

}  // namespace web
