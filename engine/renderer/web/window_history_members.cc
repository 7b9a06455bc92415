/*
 * Gives the window its `location` and `history` by running a script in each context that keeps
 * this document's list of entries, and calls the engine through a small `native` object. A move to
 * another fragment of the same document, or a history state, is recorded in the list and then
 * committed to the frame; other moves start a navigation at the client. In the other direction,
 * NotifyMovedWithinDocument and FollowLink call functions the script returned at install time.
 * Those are kept under a private key on the global, so both depend on InstallWindowHistoryMembers
 * having run in that context.
 */
#include "engine/renderer/web/window_history_members.h"

#include <string>

#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"

namespace web {
namespace {

// The members live in the context; `native` carries what only the engine can do. Gives the function the engine
// calls when the main process moved the document within itself.
constexpr char kHistorySupport[] = R"js(
(function (global, native) {
  'use strict';
  const makeEvent = (interfaceName, type, fields) => {
    const Interface = global[interfaceName];
    if (typeof Interface === 'function') return new Interface(type, fields);
    const event = new global.Event(type);
    Object.assign(event, fields);
    return event;
  };
  const dispatch = (event) => global.dispatchEvent(event);
  const fragmentOf = (url) => (url.includes('#') ? url.slice(url.indexOf('#')) : null);
  const withoutFragment = (url) => (url.includes('#') ? url.slice(0, url.indexOf('#')) : url);
  const queueHashChange = (oldURL, newURL) => global.setTimeout(() =>
    dispatch(makeEvent('HashChangeEvent', 'hashchange', { oldURL, newURL })), 0);

  // This document's entries of the page's history; `index` is the current one.
  const entries = [{ url: native.href(), state: null }];
  let index = 0;
  // The offsets of the moves this document asked for, oldest first.
  const expected = [];

  function push(url, state, replace) {
    if (replace) {
      entries[index] = { url, state };
    } else {
      entries.splice(index + 1);
      entries.push({ url, state });
      index = entries.length - 1;
    }
  }

  // Where `target` (a text) leads: another fragment of this document moves within it, anything else navigates.
  function navigate(target, replace) {
    const url = new global.URL(String(target), native.href()).href;
    const current = native.href();
    if (fragmentOf(url) !== null && withoutFragment(url) === withoutFragment(current)) {
      if (url === current) return;
      push(url, null, replace);
      native.moveWithinDocument(url, replace);
      queueHashChange(current, url);
      return;
    }
    native.navigate(url, replace);
  }

  const location = {};
  const part = (name, setter) => Object.defineProperty(location, name, {
    get: () => new global.URL(native.href())[name],
    set: setter,
    enumerable: true,
  });
  part('href', (value) => navigate(value, false));
  Object.defineProperty(location, 'origin', { get: () => native.origin(), enumerable: true });
  for (const name of ['protocol', 'host', 'hostname', 'port', 'pathname', 'search']) {
    part(name, (value) => {
      const url = new global.URL(native.href());
      url[name] = value;
      navigate(url.href, false);
    });
  }
  part('hash', (value) => {
    const url = new global.URL(native.href());
    let fragment = String(value);
    if (fragment.startsWith('#')) fragment = fragment.slice(1);
    url.hash = fragment;
    // An empty fragment still moves to "#".
    navigate(fragment === '' ? withoutFragment(url.href) + '#' : url.href, false);
  });
  location.assign = (url) => navigate(url, false);
  location.replace = (url) => navigate(url, true);
  location.reload = () => native.navigate(native.href(), true);
  location.toString = () => native.href();
  Object.defineProperty(location, 'ancestorOrigins', { get: () => [], enumerable: true });
  Object.defineProperty(global, 'location', {
    get: () => location,
    set: (value) => navigate(value, false),
    enumerable: true,
    configurable: false,
  });

  function changeState(member, state, title, url, replace) {
    let target = native.href();
    if (url !== undefined && url !== null) {
      try {
        target = new global.URL(String(url), native.href()).href;
      } catch (error) {
        throw new global.DOMException(
          `Failed to execute '${member}' on 'History': An invalid URL '${url}' cannot be used.`, 'SecurityError');
      }
      if (!native.mayMoveTo(target)) {
        throw new global.DOMException(
          `Failed to execute '${member}' on 'History': A history state object with URL '${target}' cannot be created in a document with origin '${native.origin()}' and URL '${native.href()}'.`,
          'SecurityError');
      }
    }
    push(target, global.structuredClone(state), replace);
    native.moveWithinDocument(target, replace);
  }
  const history = {
    get length() { return native.historyLength(); },
    get state() { return entries[index].state; },
    get scrollRestoration() { return 'auto'; },
    pushState(state, title, url = undefined) { changeState('pushState', state, title, url, false); },
    replaceState(state, title, url = undefined) { changeState('replaceState', state, title, url, true); },
    go(offset = 0) {
      offset = Math.trunc(Number(offset)) || 0;
      if (offset === 0) {
        location.reload();
        return;
      }
      expected.push(offset);
      native.goToOffset(offset);
    },
    back() { history.go(-1); },
    forward() { history.go(1); },
  };
  Object.defineProperty(global, 'history', { value: history, enumerable: true, configurable: false });

  // The main process moved the document to `url` (from `oldURL`): to the entry this document asked for when the
  // move is one it asked for, else to its nearest entry of that URL. A followed link goes where `navigate` takes
  // it.
  return { navigate, movedWithinDocument(url, oldURL) {
    const offset = expected.shift();
    let found = -1;
    if (offset !== undefined && entries[index + offset] && entries[index + offset].url === url) {
      found = index + offset;
    } else {
      let distance = Infinity;
      entries.forEach((entry, i) => {
        if (entry.url === url && Math.abs(i - index) < distance) {
          distance = Math.abs(i - index);
          found = i;
        }
      });
    }
    if (found < 0) {
      // A fragment move the main process made (a load of this URL with another fragment).
      push(url, null, false);
    } else {
      index = found;
    }
    dispatch(makeEvent('PopStateEvent', 'popstate', { state: entries[index].state }));
    if (fragmentOf(url) !== fragmentOf(oldURL)) queueHashChange(oldURL, url);
  } };
})
)js";

// The current context is the one the native function was made in, so the frame is that of the
// window whose script calls. It is null once the context no longer belongs to a frame, which the
// callers below check for.
Frame* FrameOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(info.GetIsolate()->GetCurrentContext());
  return contexts ? contexts->frame() : nullptr;
}

// Private properties do not show up in script, so a page can neither read nor replace what is kept
// under this key. Installing and looking up have to use the same name.
v8::Local<v8::Private> SupportKey(v8::Isolate* isolate) { return PrivateKey(isolate, "kestrane.history.support"); }

// A function of what the history script gave the engine.
v8::MaybeLocal<v8::Function> SupportMember(v8::Local<v8::Context> context, const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> support;
  v8::Local<v8::Value> member;
  // A global without the private property yields undefined, which the object check turns away. The
  // empty result leaves the choice to the caller: NotifyMovedWithinDocument skips that world,
  // FollowLink navigates without the script.
  if (!context->Global()->GetPrivate(context, SupportKey(isolate)).ToLocal(&support) || !support->IsObject() ||
      !support.As<v8::Object>()->Get(context, ScriptText(isolate, name)).ToLocal(&member) || !member->IsFunction())
    return {};
  return member.As<v8::Function>();
}

// Reads the frame's present URL, so it changes as soon as MoveWithinDocument commits. The script's
// navigate therefore takes the old URL first and uses it for the hashchange event.
void Href(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Frame* frame = FrameOf(info)) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->url().spec()));
}

// Gives the frame's own origin in text form, which is not worked out anew from its URL. The script
// shows it as location.origin and in its error messages.
void Origin(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Frame* frame = FrameOf(info)) {
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->origin().Serialize()));
  }
}

// Whether the document may take `url` (a history state's): same origin.
void MayMoveTo(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = FrameOf(info);
  const net::Url url(Utf8Of(info.GetIsolate(), info[0]));
  // The order matters: the frame is checked before its origin is read, and an invalid URL fails
  // before an origin is made of it. Another path or query on the same site passes; another port
  // does not.
  info.GetReturnValue().Set(frame && url.is_valid() && net::Origin::Create(url).IsSameOriginWith(frame->origin()));
}

// (url, replace): the document's URL becomes `url`; the main process hears of a new entry (a replaced one keeps
// its entry there).
void MoveWithinDocument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = FrameOf(info);
  const net::Url url(Utf8Of(info.GetIsolate(), info[0]));
  if (!frame || !url.is_valid()) return;
  // The URL is committed before the client is told, because the client receives only the frame and
  // has to find the new URL there.
  frame->CommitSameDocumentUrl(url);
  // IsTrue accepts nothing but the boolean true, which is what the script passes for a
  // replacement; other values count as a new entry.
  if (!info[1]->IsTrue() && frame->client()) frame->client()->DidNavigateWithinDocument(*frame);
}

void Navigate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = FrameOf(info);
  const net::Url url(Utf8Of(info.GetIsolate(), info[0]));
  // The script has already resolved the URL against the document's, so it arrives absolute. An
  // invalid one, or a frame without a client, ends here with no error to the page.
  if (frame && url.is_valid() && frame->client()) frame->client()->BeginNavigation(*frame, url);
}

void HistoryLength(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = FrameOf(info);
  // This is the length of the whole page's history, which can be more than the script's own list,
  // as that holds this document's entries only. Without a client the answer is 1, for the current
  // entry alone.
  info.GetReturnValue().Set(frame && frame->client() ? frame->client()->HistoryLength(*frame) : 1);
}

void GoToOffset(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = FrameOf(info);
  int32_t offset = 0;
  // The script has already made the offset a whole number and turned 0 into a reload: go(1.7)
  // arrives as 1, and go("x") never gets here. A conversion that fails drops the call.
  if (!frame || !frame->client() || !info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).To(&offset)) return;
  frame->client()->GoToHistoryOffset(*frame, offset);
}

}  // namespace

void InstallWindowHistoryMembers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // This object is passed to the script as an argument and is not put on the global, so page code
  // finds no property that leads to it.
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  // These names have to match the `native.` calls in kHistorySupport. A missing one shows only
  // when the script uses it, and `href` is used at once, for the first entry of the list.
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } members[] = {{"href", &Href},
                 {"origin", &Origin},
                 {"mayMoveTo", &MayMoveTo},
                 {"moveWithinDocument", &MoveWithinDocument},
                 {"navigate", &Navigate},
                 {"historyLength", &HistoryLength},
                 {"goToOffset", &GoToOffset}};
  for (const auto& member : members) {
    native->Set(context, ScriptText(isolate, member.name), v8::Function::New(context, member.callback).ToLocalChecked())
        .Check();
  }
  // The source is one function expression in parentheses, so running it gives the function without
  // calling it. A syntax error in that text ends the process as soon as a window is set up.
  v8::Local<v8::Script> script = v8::Script::Compile(context, ScriptText(isolate, kHistorySupport)).ToLocalChecked();
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  v8::Local<v8::Value> arguments[] = {context->Global(), native};
  // Here the script's function really runs: it defines `location` and `history` and returns the
  // object with `navigate` and `movedWithinDocument`.
  v8::Local<v8::Value> support = install->Call(context, v8::Undefined(isolate), 2, arguments).ToLocalChecked();
  // The object is stored on this context's global because each world runs its own copy of the
  // script, with its own entries and index.
  context->Global()->SetPrivate(context, SupportKey(isolate), support).Check();
}

// Expects frame.url() to be the new URL already. Say the list holds a page and its fragments #1
// and #2, with #2 current, and script calls history.back(): the script notes -1, and when the move
// to #1 arrives, the entry at 2 - 1 = 1 has that URL and becomes current. Popstate fires with its
// state, and hashchange follows from a timer.
void NotifyMovedWithinDocument(Frame& frame, const std::string& old_url) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope scope(isolate);
  // Every world is told, as each keeps its own list. One that did not ask for the move has no
  // offset noted and takes its nearest entry with that URL, or adds one.
  for (int world_id : frame.script_contexts().WorldIds()) {
    v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(world_id);
    if (context.IsEmpty()) continue;
    v8::Context::Scope context_scope(context);
    // Promise callbacks queued by the listeners run when this scope closes at the end of the pass,
    // unless an outer scope is still open.
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    // Holds an exception from the script within this pass, so that the remaining worlds still hear
    // of the move.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Function> moved;
    if (!SupportMember(context, "movedWithinDocument").ToLocal(&moved)) continue;
    v8::Local<v8::Value> arguments[] = {ScriptText(isolate, frame.url().spec()), ScriptText(isolate, old_url)};
    v8::Local<v8::Value> ignored;
    if (!moved->Call(context, v8::Undefined(isolate), 2, arguments).ToLocal(&ignored)) continue;
    // A listener may have ended the document.
    if (FrameScriptContexts::FromContext(context) == nullptr) return;
  }
}

void FollowLink(Frame& frame, const std::string& url) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope scope(isolate);
  // Links go through the main world's script, so a link to a fragment lands in the same list of
  // entries as the page's own use of `location`.
  v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(kMainWorldId);
  v8::Local<v8::Function> navigate;
  if (context.IsEmpty() || !SupportMember(context, "navigate").ToLocal(&navigate)) {
    // Without the script nothing else resolves a relative link, so it is done here against the
    // frame's URL. On this path a link to a fragment also goes to the client as a navigation.
    const net::Url resolved = frame.url().Resolve(url);
    if (resolved.is_valid() && frame.client()) frame.client()->BeginNavigation(frame, resolved);
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  // False means no replacement: a followed link to another fragment adds an entry, as setting
  // location.href does.
  v8::Local<v8::Value> arguments[] = {ScriptText(isolate, url), v8::False(isolate)};
  // The result is not needed. A text that cannot be made into a URL makes the script throw; the
  // exception stays in the TryCatch above and the link leads nowhere.
  navigate->Call(context, v8::Undefined(isolate), 2, arguments).IsEmpty();
}

}  // namespace web
