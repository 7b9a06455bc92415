/*
 * Gives script contexts MutationObserver and carries a document's DOM changes to it. The script
 * above the sink keeps registrations and queued records per context; its first observe() calls
 * Watch, which stores the context's enqueue function and gives the document a FrameMutationSink.
 * The sink turns DOM notifications into Change values and calls enqueue in the observing worlds,
 * directly or when the outermost batch ends. enqueue matches the change against registrations on
 * the target and its ancestors, queues records and schedules one microtask, in which the
 * observers' callbacks run in order of their creation.
 */
#include "engine/renderer/web/mutation_observers.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_collections.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// MutationObserver and MutationRecord. `native.watch(enqueue)` makes the frame's document report its changes
// to `enqueue` in this context; `native.parent` walks up the tree; `native.nodeList` makes a static NodeList.
constexpr char kMutationObserverSource[] = R"js(
(function (global, native) {
  'use strict';
  const registrations = new WeakMap();
  const observers = new WeakMap();
  const records = new WeakMap();
  const pending = new Set();
  const report = typeof global.reportError === 'function' ? global.reportError.bind(global) : () => {};
  const later = typeof global.queueMicrotask === 'function' ? global.queueMicrotask.bind(global)
                                                             : (task) => Promise.resolve().then(task);
  let nextId = 0;
  let scheduled = false;

  class MutationRecord {
    constructor() { throw new TypeError('Illegal constructor'); }
  }
  for (const name of ['type', 'target', 'addedNodes', 'removedNodes', 'previousSibling', 'nextSibling',
                      'attributeName', 'attributeNamespace', 'oldValue']) {
    Object.defineProperty(MutationRecord.prototype, name, {
      get() { return records.get(this)[name]; }, enumerable: true, configurable: true,
    });
  }
  function makeRecord(fields) {
    const record = Object.create(MutationRecord.prototype);
    records.set(record, fields);
    return record;
  }

  const fail = (message) => new TypeError(`Failed to execute 'observe' on 'MutationObserver': ${message}`);
  function stateOf(observer) {
    const state = observers.get(observer);
    if (!state) throw new TypeError('Illegal invocation');
    return state;
  }

  class MutationObserver {
    constructor(callback) {
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to construct 'MutationObserver': parameter 1 is not of type 'Function'.");
      }
      observers.set(this, { callback, records: [], targets: new Set(), id: nextId++ });
    }
    observe(target, options) {
      const state = stateOf(this);
      if (!native.isNode(target)) throw fail("parameter 1 is not of type 'Node'.");
      options = options === undefined || options === null ? {} : options;
      let { attributes, characterData } = options;
      const { attributeOldValue, characterDataOldValue, attributeFilter } = options;
      if ((attributeOldValue !== undefined || attributeFilter !== undefined) && attributes === undefined) {
        attributes = true;
      }
      if (characterDataOldValue !== undefined && characterData === undefined) characterData = true;
      const entry = {
        observer: this, childList: !!options.childList, attributes: !!attributes, characterData: !!characterData,
        subtree: !!options.subtree, attributeOldValue: !!attributeOldValue,
        characterDataOldValue: !!characterDataOldValue,
        filter: attributeFilter === undefined ? null : Array.from(attributeFilter, String),
      };
      if (entry.attributeOldValue && !entry.attributes) {
        throw fail("The options object may only set 'attributeOldValue' to true when 'attributes' is true or not present.");
      }
      if (entry.filter && !entry.attributes) {
        throw fail("The options object may only set 'attributeFilter' when 'attributes' is true or not present.");
      }
      if (entry.characterDataOldValue && !entry.characterData) {
        throw fail("The options object may only set 'characterDataOldValue' to true when 'characterData' is true or not present.");
      }
      if (!entry.childList && !entry.attributes && !entry.characterData) {
        throw fail("The options object must set at least one of 'attributes', 'characterData', or 'childList' to true.");
      }
      let list = registrations.get(target);
      if (!list) registrations.set(target, list = []);
      const index = list.findIndex((r) => r.observer === this);
      if (index >= 0) list[index] = entry; else list.push(entry);
      state.targets.add(target);
      native.watch(enqueue);
    }
    disconnect() {
      const state = stateOf(this);
      for (const target of state.targets) {
        const list = registrations.get(target) || [];
        const index = list.findIndex((r) => r.observer === this);
        if (index >= 0) list.splice(index, 1);
      }
      state.targets.clear();
      state.records = [];
      pending.delete(this);
    }
    takeRecords() {
      const state = stateOf(this);
      const taken = state.records;
      state.records = [];
      return taken;
    }
  }

  function notify() {
    scheduled = false;
    const due = Array.from(pending).sort((a, b) => observers.get(a).id - observers.get(b).id);
    pending.clear();
    for (const observer of due) {
      const state = observers.get(observer);
      const taken = state.records;
      state.records = [];
      if (taken.length === 0) continue;
      try {
        state.callback.call(observer, taken, observer);
      } catch (error) {
        report(error);
      }
    }
  }

  function enqueue(type, target, added, removed, previousSibling, nextSibling, attributeName, oldValue) {
    const interested = new Map();
    for (let node = target; node; node = native.parent(node)) {
      for (const r of registrations.get(node) || []) {
        if (node !== target && !r.subtree) continue;
        if (type === 'childList' && !r.childList) continue;
        if (type === 'characterData' && !r.characterData) continue;
        if (type === 'attributes' && (!r.attributes || (r.filter && !r.filter.includes(attributeName)))) continue;
        const wantsOld = type === 'attributes' ? r.attributeOldValue : type === 'characterData' && r.characterDataOldValue;
        interested.set(r.observer, interested.get(r.observer) || wantsOld);
      }
    }
    if (interested.size === 0) return;
    const addedNodes = native.nodeList(added);
    const removedNodes = native.nodeList(removed);
    for (const [observer, wantsOld] of interested) {
      observers.get(observer).records.push(makeRecord({
        type, target, addedNodes, removedNodes, previousSibling, nextSibling,
        attributeName: type === 'attributes' ? attributeName : null, attributeNamespace: null,
        oldValue: wantsOld ? oldValue : null,
      }));
      pending.add(observer);
    }
    if (!scheduled) {
      scheduled = true;
      later(notify);
    }
  }

  for (const [name, value] of Object.entries({ MutationObserver, MutationRecord })) {
    Object.defineProperty(global, name, { value, writable: true, configurable: true });
  }
})
)js";

// Names the private property of a context's global that holds its enqueue function. Page script
// cannot see or replace a private property, and its absence tells Deliver that nothing in that
// context has observed yet.
constexpr char kEnqueueKey[] = "kestrane.mutationEnqueue";

v8::Local<v8::Private> EnqueueKey(v8::Isolate* isolate) { return PrivateKey(isolate, kEnqueueKey); }

// One change as its records tell it.
struct Change {
  enum class Type { kChildList, kAttributes, kCharacterData } type = Type::kChildList;
  // The node pointers are not owned. A batched change keeps them until the outermost EndBatch, so
  // the nodes have to live that long.
  dom::Node* target = nullptr;
  std::vector<dom::Node*> added = {};
  std::vector<dom::Node*> removed = {};
  dom::Node* previous = nullptr;
  dom::Node* next = nullptr;
  std::string name = {};
  // Without a value the page gets null, which differs from an empty string: an attribute that was
  // set to "" has the old value "".
  std::optional<std::string> old_value = std::nullopt;
};

// The sink of a frame's document: each change goes to the contexts of the frame that observe, at once or, in
// a batch, at its end with the child changes of each target in one.
class FrameMutationSink : public dom::MutationSink {
 public:
  explicit FrameMutationSink(Frame& frame) : frame_(frame) {}

  // The neighbours are read from the child itself, so this must be called once the child is linked
  // into its parent.
  void ChildInserted(dom::Node& parent, dom::Node& child) override {
    Add({.type = Change::Type::kChildList,
         .target = &parent,
         .added = {&child},
         .previous = child.previous_sibling(),
         .next = child.next_sibling()});
  }
  // The neighbours come from the caller here, as they were around the child, and are not read from
  // the child's own links.
  void ChildRemoved(dom::Node& parent, dom::Node& child, dom::Node* previous, dom::Node* next) override {
    Add({.type = Change::Type::kChildList, .target = &parent, .removed = {&child}, .previous = previous, .next = next});
  }
  // The old value is copied, since a batched change may be delivered long after the caller's
  // string is gone.
  void AttributeChanged(dom::Node& element, const std::string& name, const std::string* old_value) override {
    Add({.type = Change::Type::kAttributes,
         .target = &element,
         .name = name,
         .old_value = old_value ? std::optional<std::string>(*old_value) : std::nullopt});
  }
  void DataChanged(dom::Node& node, const std::string& old_data) override {
    Add({.type = Change::Type::kCharacterData, .target = &node, .old_value = old_data});
  }
  void BeginBatch() override { ++batch_depth_; }
  // Batches nest, and just the outermost end delivers: at depth 2 this goes to 1 and returns, at
  // depth 1 it goes to 0 and sends everything. An end at depth 0 is ignored; it occurs when the
  // sink was made inside a ScopedMutationBatch that found no sink to begin a batch on.
  void EndBatch() override {
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    // The list is taken out before delivery. The depth is already 0, so a change reported while
    // this loop runs is delivered directly and cannot disturb the iteration.
    std::vector<Change> batched = std::move(batched_);
    batched_.clear();
    for (const Change& change : batched) Deliver(change);
  }

 private:
  // Outside a batch a change goes out at once. Inside one, child changes of the same target merge
  // into the first of them, while attribute and text changes keep an entry each. The merged entry
  // keeps the place of its first change, so it may come before an attribute change that happened
  // between the two.
  void Add(Change change) {
    if (batch_depth_ == 0) return Deliver(change);
    if (change.type == Change::Type::kChildList) {
      auto same_target = std::find_if(batched_.begin(), batched_.end(), [&](const Change& earlier) {
        return earlier.type == Change::Type::kChildList && earlier.target == change.target;
      });
      if (same_target != batched_.end()) {
        same_target->added.insert(same_target->added.end(), change.added.begin(), change.added.end());
        same_target->removed.insert(same_target->removed.end(), change.removed.begin(), change.removed.end());
        // The merged entry spans the whole run of changes: `previous` stays from the first and
        // `next` comes from the last. Replacing the children A and B of a node by C, one step at a
        // time, gives a single entry with removed [A, B], added [C] and no neighbour on either
        // side.
        same_target->next = change.next;
        return;
      }
    }
    batched_.push_back(std::move(change));
  }

  // Hands one change to the enqueue function of each world that has one. Node wrappers belong to a
  // world, so the arguments are built anew for every context.
  void Deliver(const Change& change) {
    FrameScriptContexts& contexts = frame_.script_contexts();
    v8::Isolate* isolate = contexts.isolate();
    for (int world : contexts.WorldIds()) {
      v8::HandleScope scope(isolate);
      // This looks up a context without making one: a world that has no context yet cannot have
      // observers.
      v8::Local<v8::Context> context = contexts.ExistingContext(world);
      if (context.IsEmpty()) continue;
      v8::Local<v8::Value> enqueue;
      // A context where observe() was never called has no function under the key and is skipped
      // before any wrapper is made.
      if (!context->Global()->GetPrivate(context, EnqueueKey(isolate)).ToLocal(&enqueue) || !enqueue->IsFunction())
        continue;
      v8::Context::Scope context_scope(context);
      // enqueue schedules its notify as a microtask. Running microtasks when this call returns
      // would let page callbacks in while the DOM operation that reported the change, or the
      // delivery of a batch, is still under way, so they wait for a later checkpoint.
      v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
      // What enqueue throws stops here and does not surface in the script whose DOM operation
      // caused the change.
      v8::TryCatch try_catch(isolate);
      auto wrap = [&](dom::Node* node) { return WrapperOrNull(frame_, world, node); };
      auto wrap_all = [&](const std::vector<dom::Node*>& nodes) {
        std::vector<v8::Local<v8::Value>> wrappers;
        for (dom::Node* node : nodes) wrappers.push_back(wrap(node));
        return v8::Array::New(isolate, wrappers.data(), wrappers.size());
      };
      const char* type = change.type == Change::Type::kChildList    ? "childList"
                         : change.type == Change::Type::kAttributes ? "attributes"
                                                                    : "characterData";
      // The order must match the parameters of enqueue in the script above. Name and old value are
      // passed whatever the type; enqueue sets attributeName to null for other types and gives
      // oldValue just to observers that asked for it.
      v8::Local<v8::Value> arguments[] = {
          ScriptText(isolate, type),
          wrap(change.target),
          wrap_all(change.added),
          wrap_all(change.removed),
          wrap(change.previous),
          wrap(change.next),
          ScriptText(isolate, change.name),
          change.old_value ? ScriptText(isolate, *change.old_value).As<v8::Value>() : v8::Null(isolate).As<v8::Value>(),
      };
      // An observer gets one record per change however many of its registrations match. If it
      // watches the target without old values and an ancestor with subtree and attributeOldValue,
      // the single record carries the old value. IsEmpty() merely consumes the result, which is
      // not needed.
      enqueue.As<v8::Function>()->Call(context, v8::Undefined(isolate), std::size(arguments), arguments).IsEmpty();
    }
  }

  Frame& frame_;
  int batch_depth_ = 0;
  std::vector<Change> batched_;
};

// Behind native.watch, which every successful observe() calls. Repeated calls store the same
// function again and keep the sink, so they change nothing.
void Watch(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame || info.Length() < 1 || !info[0]->IsFunction()) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The current context is the one this native function was made in, so the function lands on the
  // global of the observing world and not on that of another world in the frame.
  context->Global()->SetPrivate(context, EnqueueKey(isolate), info[0]).Check();
  // One sink serves all worlds of the frame, as Deliver goes through them itself. Until the first
  // observe() the document has none and its changes are not collected.
  if (!frame->document().mutation_sink())
    frame->document().set_mutation_sink(std::make_unique<FrameMutationSink>(*frame));
}

}  // namespace

// Must run after reportError and queueMicrotask are installed on the global, because the script
// picks them up once, here. Without them, errors thrown by callbacks are dropped and a resolved
// promise does the scheduling. The caller needs an open handle scope, and a failure while
// installing ends the process.
void InstallMutationObservers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  auto set = [&](const char* name, v8::FunctionCallback callback) {
    native->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
  };
  set("watch", &Watch);
  set("isNode", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(info.Length() > 0 &&
                              NodeOfValue(info.GetIsolate()->GetCurrentContext(), info[0]) != nullptr);
  });
  set("parent", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    dom::Node* node = frame ? NodeOfValue(info.GetIsolate()->GetCurrentContext(), info[0]) : nullptr;
    // Null ends the walk in enqueue. A node that is not in the frame's present document ends it
    // too, so registrations further up its tree are not consulted.
    if (!node || &node->document() != &frame->document()) return info.GetReturnValue().SetNull();
    info.GetReturnValue().Set(WrapperOrNull(*frame, world, node->parent()));
  });
  set("nodeList", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Object> list;
    // enqueue passes the arrays Deliver built. The resulting lists are static and shared by the
    // records of all observers that hear of the change. For anything but an array the result stays
    // undefined.
    if (info[0]->IsArray() &&
        NewStaticNodeList(info.GetIsolate()->GetCurrentContext(), info[0].As<v8::Array>()).ToLocal(&list))
      info.GetReturnValue().Set(list);
  });
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate, kMutationObserverSource)).ToLocalChecked();
  // The source is a single function expression, so running it installs nothing yet and just yields
  // the installer. The call below passes it the global and `native`, which stays inside the
  // closure and is never put on the global.
  v8::Local<v8::Value> install = script->Run(context).ToLocalChecked();
  CHECK(install->IsFunction()) << "the mutation observers did not compile to their installer";
  v8::Local<v8::Value> args[] = {context->Global(), native};
  install.As<v8::Function>()->Call(context, v8::Undefined(isolate), 2, args).ToLocalChecked();
}

// Groups the changes made during its lifetime, so that one operation touching many children gives
// one child record per target. Without a sink there is no one to tell and no batch begins.
ScopedMutationBatch::ScopedMutationBatch(Frame& frame) : frame_(frame), document_(&frame.document()) {
  if (dom::MutationSink* sink = document_->mutation_sink()) sink->BeginBatch();
}

ScopedMutationBatch::~ScopedMutationBatch() {
  // The document may have gone meanwhile (a child frame's script navigated the page), and with it its sink.
  if (&frame_.document() != document_) return;
  // The sink is looked up again, since an observe() during the batch may have made it. Its depth
  // is then 0, and EndBatch ignores the unmatched call.
  if (dom::MutationSink* sink = document_->mutation_sink()) sink->EndBatch();
}

}  // namespace web
