// The main process's end of its pages' messages. Every page object hears its frames' messages as internal
// events (see src/browser/page/api/web_page_ipc.cc); this script, installed by the main process's init script,
// gives every page an initialisation method that routes them:
//
//   - the runtime's own messages (the internal flag) go to the runtime's handlers only, and only while the
//     sending frame still exists and belongs to the page (the event then carries its ids);
//   - the others reach the one IPC object, `ipcMain`: its listeners per channel hear plain and synchronous
//     messages and posted ports, and the one handler of a channel answers its invokes.
//
// Answers of invokes and synchronous messages are records: { result } with the value, or { error } with the
// reason: the handler threw or rejected, no handler or listener took the message, or nobody answered.
//
// Returns install(webContentsModule, ipcMain), ipcMain being the IPC module's exports object.

'use strict';

const { EventEmitter } = require('events');
const fs = require('fs');

// A preload script as the renderer gets it: its path and its text (read here, archives included, since a
// sandboxed renderer reads no file), or the reason it could not be read.
function preloadScript(path) {
  try {
    return { path, source: fs.readFileSync(path, 'utf8') };
  } catch (error) {
    return { path, error: errorText(error) };
  }
}

// The runtime's own messages by channel, each answering (event, page, ...args) with a value.
const internalHandlers = new Map([
  // A renderer starting a page's scripts asks for the page's settings and preload scripts.
  [
    'page-setup',
    (event, page) => ({
      webPreferences: page.getLastWebPreferences(),
      preloads: page._getPreloadPaths().map(preloadScript),
    }),
  ],
]);

function errorText(error) {
  if (error instanceof Error) return error.message;
  return String(error);
}

function answer(event, record) {
  const channel = event._replyChannel;
  if (channel && !channel.sendReply(record) && 'result' in record) {
    channel.sendReply({ error: 'The answer could not be cloned' });
  }
}

// A plain value answers at once; a promise (or any thenable) answers when it settles. What the handler
// throws, and what its promise rejects with, is the error answer.
function answerFromHandler(event, handler, args) {
  let result;
  let settlesLater;
  try {
    result = handler(event, ...args);
    settlesLater = result !== null && (typeof result === 'object' || typeof result === 'function') &&
      typeof result.then === 'function';
  } catch (error) {
    answer(event, { error: errorText(error) });
    return;
  }
  if (!settlesLater) {
    answer(event, { result });
    return;
  }
  Promise.resolve(result).then(
    (value) => answer(event, { result: value }),
    (error) => answer(event, { error: errorText(error) })
  );
}

function argumentList(args) {
  return Array.isArray(args) ? args : [args];
}

return function install(webContentsModule, ipcMain) {
  EventEmitter.call(ipcMain);
  Object.setPrototypeOf(ipcMain, EventEmitter.prototype);

  const handlers = new Map();
  function checkChannel(channel) {
    if (typeof channel !== 'string') throw new TypeError('The channel must be a string');
  }
  Object.defineProperties(ipcMain, {
    handle: {
      value: function handle(channel, handler) {
        checkChannel(channel);
        if (typeof handler !== 'function') throw new TypeError('The handler must be a function');
        if (handlers.has(channel)) throw new Error(`A handler for '${channel}' is registered already`);
        handlers.set(channel, handler);
      },
    },
    handleOnce: {
      value: function handleOnce(channel, handler) {
        ipcMain.handle(channel, (event, ...args) => {
          handlers.delete(channel);
          return handler(event, ...args);
        });
      },
    },
    removeHandler: {
      value: function removeHandler(channel) {
        checkChannel(channel);
        handlers.delete(channel);
      },
    },
  });

  // The runtime's own messages: only from a frame that exists and belongs to the page.
  function handleInternal(page, event, channel, args) {
    if (event.frameId === undefined) return false;
    const handler = internalHandlers.get(channel);
    if (!handler) return false;
    try {
      answer(event, { result: handler(event, page, ...argumentList(args)) });
    } catch (error) {
      answer(event, { error: errorText(error) });
    }
    return true;
  }

  const { WebContents } = webContentsModule;
  Object.defineProperty(WebContents.prototype, '_init', {
    configurable: true,
    value: function init() {
      const page = this;
      page.on('-ipc-message', (event, internal, channel, args) => {
        if (internal) return;
        event.sender = page;
        ipcMain.emit(channel, event, ...argumentList(args));
      });
      page.on('-ipc-invoke', (event, internal, channel, args) => {
        if (internal) {
          if (!handleInternal(page, event, channel, args)) answer(event, { error: `No handler for '${channel}'` });
          return;
        }
        event.sender = page;
        const handler = handlers.get(channel);
        if (!handler) {
          answer(event, { error: `No handler registered for '${channel}'` });
          return;
        }
        answerFromHandler(event, handler, argumentList(args));
      });
      page.on('-ipc-message-sync', (event, internal, channel, args) => {
        if (internal) {
          if (!handleInternal(page, event, channel, args)) answer(event, { error: `No handler for '${channel}'` });
          return;
        }
        event.sender = page;
        // A listener answers by setting returnValue, now or later.
        Object.defineProperty(event, 'returnValue', {
          configurable: true,
          set(value) {
            answer(event, { result: value });
          },
        });
        if (ipcMain.listenerCount(channel) === 0) {
          answer(event, { error: `No listener for '${channel}'` });
          return;
        }
        ipcMain.emit(channel, event, ...argumentList(args));
      });
      page.on('-ipc-ports', (event, internal, channel, value, ports) => {
        event.sender = page;
        event.ports = ports;
        ipcMain.emit(channel, event, value);
      });
    },
  });
};
