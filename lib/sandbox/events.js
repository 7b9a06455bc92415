// The event emitter of sandboxed renderers, which have no script runtime: the part of the script runtime's
// emitter that the runtime's renderer scripts and preloads use (on, once, off, emit, listeners).
//
// Returns { EventEmitter }.

'use strict';

// Each emitter's listeners by event, made on first use: an object that only takes the prototype is an emitter
// too.
const listenersByEmitter = new WeakMap();
function listenersOf(emitter) {
  let byEvent = listenersByEmitter.get(emitter);
  if (!byEvent) {
    byEvent = new Map();
    listenersByEmitter.set(emitter, byEvent);
  }
  return byEvent;
}

class EventEmitter {
  on(event, listener) {
    if (typeof listener !== 'function') throw new TypeError('The listener must be a function');
    if (!listenersOf(this).has(event)) listenersOf(this).set(event, []);
    listenersOf(this).get(event).push(listener);
    return this;
  }

  once(event, listener) {
    const onceListener = (...args) => {
      this.removeListener(event, onceListener);
      return Reflect.apply(listener, this, args);
    };
    onceListener.listener = listener;
    return this.on(event, onceListener);
  }

  removeListener(event, listener) {
    const list = listenersOf(this).get(event);
    if (!list) return this;
    const index = list.findIndex((item) => item === listener || item.listener === listener);
    if (index >= 0) list.splice(index, 1);
    return this;
  }

  removeAllListeners(event) {
    if (event === undefined) listenersOf(this).clear();
    else listenersOf(this).delete(event);
    return this;
  }

  listeners(event) {
    return (listenersOf(this).get(event) || []).map((item) => item.listener || item);
  }

  listenerCount(event) {
    return (listenersOf(this).get(event) || []).length;
  }

  emit(event, ...args) {
    const list = listenersOf(this).get(event);
    if (!list || list.length === 0) {
      if (event === 'error') throw args[0] instanceof Error ? args[0] : new Error(`Unhandled error: ${args[0]}`);
      return false;
    }
    for (const listener of [...list]) Reflect.apply(listener, this, args);
    return true;
  }
}
EventEmitter.prototype.addListener = EventEmitter.prototype.on;
EventEmitter.prototype.off = EventEmitter.prototype.removeListener;

return { EventEmitter };
