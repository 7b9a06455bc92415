/*
 * Gives a context its event system: a script holding the Event classes, the listener lists and the
 * dispatch, and the C++ that connects it to frames and nodes. InstallEventTarget runs the script
 * and stores the object of functions it returns under a private key of the global; later calls
 * fetch that object again and do nothing when it is absent. The script in turn calls `native` for
 * what only the engine knows, such as a target's parent or an attribute's text. Event state and
 * listeners sit in WeakMaps keyed by object, so they do not keep events or targets alive by
 * themselves.
 */
#include "engine/renderer/web/event_target.h"

#include "engine/base/logging.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"
#include "engine/renderer/web/window_page_members.h"

namespace web {
namespace {

// EventTarget, Event and its kinds, and the dispatch through the tree. Listeners are kept per target in this
// context; the path of a node is its ancestors, the document and the window (native.parentInPath).
constexpr char kEventTargetSource[] = R"js(
(function (global, native) {
  const NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3;
  const states = new WeakMap();
  const listenerLists = new WeakMap();

  function stateOf(event, method) {
    const state = states.get(event);
    if (!state) {
      throw new TypeError(`Failed to execute '${method}' on 'EventTarget': parameter 1 is not of type 'Event'.`);
    }
    return state;
  }
  function flag(value) { return value !== undefined && !!value; }

  class Event {
    constructor(type, init) {
      if (arguments.length < 1) {
        throw new TypeError(`Failed to construct '${new.target.name}': 1 argument required, but only 0 present.`);
      }
      init = init === undefined || init === null ? {} : init;
      states.set(this, {
        type: String(type), bubbles: flag(init.bubbles), cancelable: flag(init.cancelable),
        composed: flag(init.composed), target: null, currentTarget: null, phase: NONE, canceled: false,
        stop: false, stopImmediate: false, passive: false, dispatching: false, trusted: false,
        timeStamp: typeof performance === 'object' && performance.now ? performance.now() : Date.now(),
        path: [],
      });
    }
    get type() { return states.get(this).type; }
    get bubbles() { return states.get(this).bubbles; }
    get cancelable() { return states.get(this).cancelable; }
    get composed() { return states.get(this).composed; }
    get target() { return states.get(this).target; }
    get srcElement() { return states.get(this).target; }
    get currentTarget() { return states.get(this).currentTarget; }
    get eventPhase() { return states.get(this).phase; }
    get defaultPrevented() { return states.get(this).canceled; }
    get isTrusted() { return states.get(this).trusted; }
    get timeStamp() { return states.get(this).timeStamp; }
    get returnValue() { return !states.get(this).canceled; }
    set returnValue(value) { if (!value) this.preventDefault(); }
    get cancelBubble() { return states.get(this).stop; }
    set cancelBubble(value) { if (value) states.get(this).stop = true; }
    composedPath() { const state = states.get(this); return state.dispatching ? state.path.slice() : []; }
    stopPropagation() { states.get(this).stop = true; }
    stopImmediatePropagation() { const state = states.get(this); state.stop = state.stopImmediate = true; }
    preventDefault() {
      const state = states.get(this);
      if (state.cancelable && !state.passive) state.canceled = true;
    }
    // What document.createEvent's events are set up with; nothing while the event is being dispatched.
    initEvent(type, bubbles = false, cancelable = false) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to execute 'initEvent' on 'Event': 1 argument required, but only 0 present.");
      }
      const state = states.get(this);
      if (state.dispatching) return;
      Object.assign(state, { type: String(type), bubbles: !!bubbles, cancelable: !!cancelable, canceled: false,
                             stop: false, stopImmediate: false, target: null });
    }
  }
  for (const [name, value] of Object.entries({ NONE, CAPTURING_PHASE, AT_TARGET, BUBBLING_PHASE })) {
    Object.defineProperty(Event, name, { value });
    Object.defineProperty(Event.prototype, name, { value });
  }

  // A kind of event: its init members, read-only, with their defaults.
  function kind(name, base, members) {
    const made = {
      [name]: class extends base {
        constructor(type, init) {
          if (arguments.length < 1) {
            throw new TypeError(`Failed to construct '${name}': 1 argument required, but only 0 present.`);
          }
          super(type, init);
          init = init === undefined || init === null ? {} : init;
          const own = {};
          for (const [member, fallback] of Object.entries(members)) {
            own[member] = init[member] === undefined ? fallback : init[member];
          }
          memberValues.set(this, Object.assign(memberValues.get(this) || {}, own));
        }
      },
    }[name];
    for (const member of Object.keys(members)) {
      Object.defineProperty(made.prototype, member, {
        get() { return (memberValues.get(this) || {})[member]; }, configurable: true, enumerable: true,
      });
    }
    return made;
  }
  const memberValues = new WeakMap();
  const modifiers = { ctrlKey: false, shiftKey: false, altKey: false, metaKey: false };
  const UIEvent = kind('UIEvent', Event, { view: null, detail: 0 });
  const MouseEvent = kind('MouseEvent', UIEvent, {
    screenX: 0, screenY: 0, clientX: 0, clientY: 0, button: 0, buttons: 0, relatedTarget: null, ...modifiers,
  });
  Object.defineProperty(MouseEvent.prototype, 'x', { get() { return this.clientX; } });
  Object.defineProperty(MouseEvent.prototype, 'y', { get() { return this.clientY; } });
  const WheelEvent = kind('WheelEvent', MouseEvent, { deltaX: 0, deltaY: 0, deltaZ: 0, deltaMode: 0 });
  const PointerEvent = kind('PointerEvent', MouseEvent, {
    pointerId: 0, width: 1, height: 1, pressure: 0, tangentialPressure: 0, tiltX: 0, tiltY: 0, twist: 0,
    pointerType: '', isPrimary: false,
  });
  const KeyboardEvent = kind('KeyboardEvent', UIEvent, {
    key: '', code: '', location: 0, repeat: false, isComposing: false, ...modifiers,
  });
  const InputEvent = kind('InputEvent', UIEvent, { data: null, inputType: '', isComposing: false });
  const FocusEvent = kind('FocusEvent', UIEvent, { relatedTarget: null });
  const CustomEvent = kind('CustomEvent', Event, { detail: null });
  const ProgressEvent = kind('ProgressEvent', Event, { lengthComputable: false, loaded: 0, total: 0 });
  // The text a before-unload listener leaves asks the user to stay.
  class BeforeUnloadEvent extends Event {
    get returnValue() { return (memberValues.get(this) || {}).returnValue || ''; }
    set returnValue(value) { memberValues.set(this, { returnValue: String(value) }); }
  }

  function optionsOf(options) {
    if (typeof options === 'object' && options !== null) {
      return { capture: !!options.capture, once: !!options.once, passive: !!options.passive, signal: options.signal };
    }
    return { capture: !!options, once: false, passive: false, signal: undefined };
  }

  function listenersOf(target, type, make) {
    let byType = listenerLists.get(target);
    if (!byType) {
      if (!make) return undefined;
      listenerLists.set(target, byType = new Map());
    }
    let list = byType.get(type);
    if (!list && make) byType.set(type, list = []);
    return list;
  }

  function remove(target, type, callback, capture) {
    const list = listenersOf(target, type, false);
    const index = list ? list.findIndex((l) => !l.handler && l.callback === callback && l.capture === capture) : -1;
    if (index < 0) return;
    list[index].removed = true;
    list.splice(index, 1);
    if (target === global && type === 'beforeunload' && list.length === 0) native.beforeUnloadListeners(false);
  }

  function addEventListener(type, callback, options) {
    const target = this === undefined || this === null ? global : this;
    if (callback === null || callback === undefined) return;
    if (typeof callback !== 'function' && typeof callback !== 'object') {
      throw new TypeError("Failed to execute 'addEventListener' on 'EventTarget': parameter 2 is not of type 'Object'.");
    }
    type = String(type);
    const { capture, once, passive, signal } = optionsOf(options);
    if (signal && signal.aborted) return;
    const list = listenersOf(target, type, true);
    if (list.some((l) => l.callback === callback && l.capture === capture)) return;
    // A handler there before the first listener keeps its place before it.
    if (!list.some((l) => l.handler) && typeof handlerOf(target, type) === 'function') {
      list.push({ handler: true, capture: false, removed: false });
    }
    list.push({ callback, capture, once, passive, removed: false });
    if (target === global && type === 'beforeunload' && list.length === 1) native.beforeUnloadListeners(true);
    if (signal && typeof signal.addEventListener === 'function') {
      signal.addEventListener('abort', () => remove(target, type, callback, capture), { once: true });
    }
  }

  function removeEventListener(type, callback, options) {
    const target = this === undefined || this === null ? global : this;
    remove(target, String(type), callback, optionsOf(options).capture);
  }

  // A node's event handler property set by a script (onload, onclick, ...: a plain property of the wrapper), else
  // its handler attribute, is heard in the bubble pass: where it stood when the first listener came (the list
  // keeps a place for it then), else after the listeners. Classes whose handler properties are accessors
  // register their own listener, and the window's handlers are called by the window's dispatch of its events.
  // A handler attribute (onclick="...") is a function of `event` compiled at its first use with the element,
  // then its document, in scope; compiled again when the attribute changed.
  const attributeHandlers = new WeakMap();
  function attributeHandler(target, type) {
    const text = native.attributeHandler(target, 'on' + type);
    if (text === undefined) return undefined;
    let byType = attributeHandlers.get(target);
    if (!byType) attributeHandlers.set(target, byType = new Map());
    const kept = byType.get(type);
    if (kept && kept.text === text) return kept.handler;
    let handler = null;
    try {
      handler = new Function('event', `with (this.ownerDocument || {}) with (this) {\n${text}\n}`);
    } catch (error) {
      native.reportError(error);
    }
    byType.set(type, { text, handler });
    return handler;
  }

  // The handler properties of elements, the document and the window (installHandlerProperties) keep what a script
  // set here; the window's handlers of its own events may also come from the body's handler attributes.
  const handlerValues = new WeakMap();
  const kBodyForwarded = new Set([
    'afterprint', 'beforeprint', 'beforeunload', 'hashchange', 'languagechange', 'message', 'messageerror',
    'offline', 'online', 'pagehide', 'pageshow', 'popstate', 'rejectionhandled', 'storage', 'unhandledrejection',
    'unload', 'blur', 'error', 'focus', 'load', 'resize', 'scroll',
  ]);
  function handlerOf(target, type) {
    const set = handlerValues.get(target);
    if (set && set.has(type)) return set.get(type);
    if (target === global) {
      const body = kBodyForwarded.has(type) ? global.document.body : null;
      return body ? attributeHandler(body, type) : undefined;
    }
    const property = Object.getOwnPropertyDescriptor(target, 'on' + type);
    return property ? property.value : attributeHandler(target, type);
  }

  function installHandlerProperties(owner, types) {
    for (const type of types) {
      Object.defineProperty(owner, 'on' + type, {
        get() {
          const handler = handlerOf(this === undefined || this === null ? global : this, type);
          return handler === undefined ? null : handler;
        },
        set(value) {
          const target = this === undefined || this === null ? global : this;
          let set = handlerValues.get(target);
          if (!set) handlerValues.set(target, set = new Map());
          set.set(type, typeof value === 'function' || (typeof value === 'object' && value !== null) ? value : null);
        },
        configurable: true, enumerable: true,
      });
    }
  }

  function invokeHandler(target, event, state) {
    const handler = handlerOf(target, state.type);
    if (typeof handler !== 'function') return;
    state.currentTarget = target;
    try {
      // The window's error handler hears the error's parts, and cancels it by returning true.
      if (target === global && state.type === 'error' && 'message' in event && 'error' in event) {
        if (handler.call(target, event.message, event.filename, event.lineno, event.colno, event.error) === true) {
          event.preventDefault();
        }
      } else if (handler.call(target, event) === false) {
        event.preventDefault();
      }
    } catch (error) {
      native.reportError(error);
    }
  }

  function invoke(target, event, state, capture) {
    const list = listenersOf(target, state.type, false);
    if (!list) {
      if (!capture) invokeHandler(target, event, state);
      return;
    }
    state.currentTarget = target;
    for (const listener of list.slice()) {
      if (listener.removed || listener.capture !== capture) continue;
      if (listener.handler) {
        invokeHandler(target, event, state);
        if (state.stopImmediate) return;
        continue;
      }
      if (listener.once) remove(target, state.type, listener.callback, listener.capture);
      state.passive = listener.passive;
      try {
        if (typeof listener.callback === 'function') {
          listener.callback.call(target, event);
        } else if (typeof listener.callback.handleEvent === 'function') {
          listener.callback.handleEvent(event);
        }
      } catch (error) {
        native.reportError(error);
      }
      state.passive = false;
      if (state.stopImmediate) return;
    }
    if (!capture && !list.some((l) => l.handler)) invokeHandler(target, event, state);
  }

  function dispatch(target, event, trusted) {
    const state = stateOf(event, 'dispatchEvent');
    if (state.dispatching) {
      throw new DOMException(
          "Failed to execute 'dispatchEvent' on 'EventTarget': The event is already being dispatched.",
          'InvalidStateError');
    }
    state.dispatching = true;
    state.trusted = !!trusted;
    state.target = target;
    const path = [target];
    for (let parent = native.parentInPath(target); parent; parent = native.parentInPath(parent)) path.push(parent);
    state.path = path;
    for (let i = path.length - 1; i >= 0 && !state.stop; --i) {
      state.phase = i === 0 ? AT_TARGET : CAPTURING_PHASE;
      invoke(path[i], event, state, true);
    }
    for (let i = 0; i < path.length && !state.stop; ++i) {
      if (i > 0 && !state.bubbles) break;
      state.phase = i === 0 ? AT_TARGET : BUBBLING_PHASE;
      invoke(path[i], event, state, false);
    }
    state.phase = NONE;
    state.currentTarget = null;
    state.dispatching = false;
    state.stop = state.stopImmediate = false;
    return !state.canceled;
  }

  function dispatchEvent(event) {
    return dispatch(this === undefined || this === null ? global : this, event, false);
  }

  class EventTarget {}
  for (const [name, value] of Object.entries({ addEventListener, removeEventListener, dispatchEvent })) {
    Object.defineProperty(EventTarget.prototype, name, { value, writable: true, configurable: true });
    Object.defineProperty(global, name, { value, writable: true, configurable: true });
  }
  const classes = {
    EventTarget, Event, UIEvent, MouseEvent, WheelEvent, PointerEvent, KeyboardEvent, InputEvent, FocusEvent, CustomEvent,
    ProgressEvent, BeforeUnloadEvent,
  };
  for (const [name, value] of Object.entries(classes)) {
    Object.defineProperty(global, name, { value, writable: true, configurable: true });
  }
  // The handler properties of every element, the document and the window, once the DOM's interfaces are there.
  const kGlobalHandlers = [
    'abort', 'animationend', 'animationiteration', 'animationstart', 'auxclick', 'beforeinput', 'blur', 'cancel',
    'change', 'click', 'close', 'contextmenu', 'copy', 'cut', 'dblclick', 'drag', 'dragend', 'dragenter',
    'dragleave', 'dragover', 'dragstart', 'drop', 'error', 'focus', 'focusin', 'focusout', 'input', 'invalid',
    'keydown', 'keypress', 'keyup', 'load', 'mousedown', 'mouseenter', 'mouseleave', 'mousemove', 'mouseout',
    'mouseover', 'mouseup', 'paste', 'pointercancel', 'pointerdown', 'pointerenter', 'pointerleave', 'pointermove',
    'pointerout', 'pointerover', 'pointerup', 'reset', 'resize', 'scroll', 'select', 'submit', 'toggle',
    'transitionend', 'wheel',
  ];
  function installHandlerPropertiesOfInterfaces() {
    for (const name of ['HTMLElement', 'SVGElement', 'MathMLElement']) {
      if (typeof global[name] === 'function') installHandlerProperties(global[name].prototype, kGlobalHandlers);
    }
    if (typeof global.Document === 'function') {
      installHandlerProperties(global.Document.prototype,
                               [...kGlobalHandlers, 'readystatechange', 'visibilitychange', 'fullscreenchange']);
    }
    installHandlerProperties(global, [...new Set([...kGlobalHandlers, ...kBodyForwarded])]);
  }
  return { addEventListener, removeEventListener, dispatchEvent, dispatch, installHandlerPropertiesOfInterfaces };
})
)js";

// Names the place where InstallEventTarget leaves the script's functions. Page script cannot see
// or replace a private property, so the engine still reaches its own dispatch after a page has
// overwritten window.dispatchEvent. The key is asked for anew at each use, which relies on one
// name giving one key.
v8::Local<v8::Private> ImplementationKey(v8::Isolate* isolate) { return PrivateKey(isolate, "kestrane.eventTarget"); }

// The next target of an event's path after `value`: a node's parent, the window after the document.
void ParentInPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The script's dispatch calls this step by step to build the whole path before any listener
  // runs, so a listener that moves nodes does not change who hears the event. A button in the body
  // gives [button, body, html, document, window]: the capture pass goes from index 4 down to 0,
  // then the bubble pass from 0 up to 4, or stops after 0 when the event does not bubble.
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  dom::Node* node = frame && info.Length() > 0 ? NodeOfValue(context, info[0]) : nullptr;
  // Null ends the path. A target that is not a node, or belongs to another document, gets it at
  // the first step and so is the only one to hear its event.
  if (!node || &node->document() != &frame->document()) return info.GetReturnValue().SetNull();
  // The step from the document to the window is not in the tree, so it is made here, before
  // parent() is asked. The ancestors of a detached node do not include this root, so its events do
  // not reach the window.
  if (node == &frame->document().root()) return info.GetReturnValue().Set(context->Global());
  // The wrapper is asked for in the calling world, because the script keys its listener lists by
  // object and has to get the one that world's listeners were added to.
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, node->parent()));
}

// The text of an element's handler attribute (`info[1]`, "onclick", ...), or undefined when it has none.
void AttributeHandler(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  dom::Node* node = info.Length() > 1 ? NodeOfValue(context, info[0]) : nullptr;
  const std::string* text =
      node && node->IsElement() ? node->GetAttribute(Utf8Of(info.GetIsolate(), info[1])) : nullptr;
  // The script tells undefined from empty text: undefined means there is no handler, while
  // onclick="" compiles to a function that does nothing. It keeps the compiled function with its
  // text and compiles again only when the text differs. Text that does not compile is kept as a
  // null handler, so its error is reported once and not again at each event.
  if (text) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), *text));
}

// The implementation member of the calling context, called with the call's receiver and arguments.
template <const char* kMember>
void CallImplementation(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Inside a callback the current context is that of the function being called, so each context
  // uses its own implementation and its own listener lists, even though the code here is shared.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> implementation;
  v8::Local<v8::Value> member;
  if (!context->Global()->GetPrivate(context, ImplementationKey(isolate)).ToLocal(&implementation) ||
      !implementation->IsObject() ||
      !implementation.As<v8::Object>()->Get(context, ScriptText(isolate, kMember)).ToLocal(&member) ||
      !member->IsFunction()) {
    // In a context where InstallEventTarget has not run, the call does nothing and gives undefined
    // instead of throwing.
    return;
  }
  // Passes on just the arguments given, so the script's own checks decide: addEventListener
  // ignores a missing callback, but throws a TypeError for a number.
  std::vector<v8::Local<v8::Value>> arguments;
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(info[i]);
  v8::Local<v8::Value> result;
  // The receiver becomes the script's `this`, the target whose listeners are meant. When the
  // script throws, the result is empty, nothing is set, and the exception goes on to the caller.
  if (member.As<v8::Function>()->Call(context, info.This(), arguments.size(), arguments.data()).ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

// Named arrays, because a string literal cannot be the argument of a const char* template
// parameter. Each text is both the property put on the template and the member looked up in the
// implementation, so it must match a name the script returns.
constexpr char kAdd[] = "addEventListener";
constexpr char kRemove[] = "removeEventListener";
constexpr char kDispatch[] = "dispatchEvent";

}  // namespace

// Run it once per context and before DomInterfaces::Install, which chains Node to the EventTarget
// class made here. A second run would replace the implementation by one with empty listener lists.
// A failure in any step ends the process.
void InstallEventTarget(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Handed only to the script's installer and not set on the global, so page code has no name for
  // these functions.
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  auto set = [&](const char* name, v8::FunctionCallback callback) {
    native->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
  };
  // Only the main world's before-unload listeners make the main process ask before a close.
  set("beforeUnloadListeners", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    // The script passes true when an added listener makes the window's beforeunload list one entry
    // long, and false when a removal empties it. A frame without a client has nobody to tell, so
    // the change is dropped.
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (frame && world == kMainWorldId && frame->client()) {
      frame->client()->BeforeUnloadListenersChanged(*frame, info[0]->IsTrue());
    }
  });
  set("reportError", &ReportListenerError);
  set("parentInPath", &ParentInPath);
  set("attributeHandler", &AttributeHandler);
  v8::Local<v8::Script> script = v8::Script::Compile(context, ScriptText(isolate, kEventTargetSource)).ToLocalChecked();
  // The source is a single function expression in parentheses, so running it defines nothing yet;
  // it only yields the installer that is called below.
  v8::Local<v8::Value> install = script->Run(context).ToLocalChecked();
  CHECK(install->IsFunction()) << "the event support did not compile to its installer";
  // In the order of the script's parameters, (global, native).
  v8::Local<v8::Value> args[] = {context->Global(), native};
  // This call defines the event classes and the three listener methods on the global and returns
  // the functions C++ calls later. Those are looked up by their names as strings, so renaming one
  // in the script alone would make its caller here behave as if nothing were installed, without an
  // error.
  v8::Local<v8::Value> implementation =
      install.As<v8::Function>()->Call(context, v8::Undefined(isolate), 2, args).ToLocalChecked();
  context->Global()->SetPrivate(context, ImplementationKey(isolate), implementation).Check();
}

// Gives objects made from the template the three methods as properties of their own. The template
// can be filled before any context exists, since CallImplementation looks for the implementation
// only when it is called.
void InstallEventTargetMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target_template) {
  target_template->Set(isolate, kAdd, v8::FunctionTemplate::New(isolate, &CallImplementation<kAdd>), v8::DontEnum);
  target_template->Set(isolate, kRemove, v8::FunctionTemplate::New(isolate, &CallImplementation<kRemove>),
                       v8::DontEnum);
  target_template->Set(isolate, kDispatch, v8::FunctionTemplate::New(isolate, &CallImplementation<kDispatch>),
                       v8::DontEnum);
}

// Run it after DomInterfaces::Install. The script skips a class that is not on the global yet, so
// run too early it would leave elements without onclick and the rest and equip only the window. A
// repeated run defines the same accessors again, and handlers already set stay, because they are
// stored apart from the accessors.
void InstallEventHandlerProperties(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> implementation;
  v8::Local<v8::Value> install;
  if (!context->Global()->GetPrivate(context, ImplementationKey(isolate)).ToLocal(&implementation) ||
      !implementation->IsObject() ||
      !implementation.As<v8::Object>()
           ->Get(context, ScriptText(isolate, "installHandlerPropertiesOfInterfaces"))
           .ToLocal(&install) ||
      !install->IsFunction()) {
    return;
  }
  // From here on el.onclick = f goes through an accessor that stores f by target and type. A
  // stored value wins over the attribute, null included, so el.onclick = null silences
  // onclick="...". The handler gets its place in the listener list when a listener is added while
  // it is set: f, then a and b, runs f, a, b; a, then f, then b, runs a, f, b; and f set after
  // both runs last. An exception out of the installer ends the process.
  install.As<v8::Function>()->Call(context, v8::Undefined(isolate), 0, nullptr).ToLocalChecked();
}

// The event's isTrusted then reads true. It turns false if script dispatches the same object
// again, because each dispatch sets it and the script's dispatchEvent passes false.
bool DispatchTrustedEvent(v8::Local<v8::Context> context, v8::Local<v8::Value> target, v8::Local<v8::Object> event) {
  return DispatchEngineEvent(context, target, event, true);
}

// True means the event is canceled, the reverse of what the script's dispatchEvent returns. False
// covers the rest: an event not canceled, a context without the event system, and a dispatch that
// threw.
bool DispatchEngineEvent(v8::Local<v8::Context> context, v8::Local<v8::Value> target, v8::Local<v8::Object> event,
                         bool trusted) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> implementation;
  v8::Local<v8::Value> dispatch;
  if (!context->Global()->GetPrivate(context, ImplementationKey(isolate)).ToLocal(&implementation) ||
      !implementation->IsObject() ||
      !implementation.As<v8::Object>()->Get(context, ScriptText(isolate, "dispatch")).ToLocal(&dispatch) ||
      !dispatch->IsFunction()) {
    // Without an implementation no listener can have run, so the event counts as not canceled.
    return false;
  }
  // In the order of the script's dispatch(target, event, trusted). The event must be made by this
  // context's Event classes: its state is found by object in the script's WeakMap, and an object
  // without state there makes dispatch throw a TypeError.
  v8::Local<v8::Value> args[] = {target, event, v8::Boolean::New(isolate, trusted)};
  // During the call the script loops over a copy of each target's list. A listener added meanwhile
  // is not heard in that pass, a removed one is skipped by its flag, and a once listener is taken
  // out before it runs, so an event dispatched from inside it does not call it again.
  // stopPropagation still lets the target's other listeners of that pass run;
  // stopImmediatePropagation does not.
  v8::Local<v8::Value> not_canceled;
  // When a listener calls preventDefault on a cancelable click, or its onclick returns false, the
  // script's dispatch returns false and this returns true. On an event that is not cancelable, or
  // from a passive listener, preventDefault changes nothing and the result is false. Errors thrown
  // by listeners are caught in the script and reported there. Only dispatch's own errors, such as
  // for an event already being dispatched, leave the result empty, and nothing here catches that
  // exception.
  return dispatch.As<v8::Function>()->Call(context, v8::Undefined(isolate), 3, args).ToLocal(&not_canceled) &&
         not_canceled->IsFalse();
}

}  // namespace web
