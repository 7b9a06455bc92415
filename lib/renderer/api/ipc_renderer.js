// The script side of the renderer's IPC module: require('kestrane').ipcRenderer, an event emitter over the
// module's IPC object. What a call sends is the array of its arguments; the main process's messages arrive as
// (event, ...args) on their channel, event.ports holding posted ports. An invoke resolves with the main
// handler's value and rejects with its error (a call the IPC object refuses throws at once); a synchronous send
// returns the listener's value (null when no answer came) and throws the error the main process gave instead.
//
// Returns makeIpcRenderer(ipcModule, loadModule).

'use strict';

const { EventEmitter } = require('events');

const kHiddenIpcKey = 'kestrane:hidden_ipc';

function unwrap(record) {
  if (record !== null && typeof record === 'object' && 'error' in record) throw new Error(record.error);
  return record !== null && typeof record === 'object' ? record.result : record;
}

return function makeIpcRenderer(ipcModule, loadModule) {
  const { ipc } = ipcModule;
  const v8Util = loadModule('kestrane_v8_util');
  const ipcRenderer = new EventEmitter();
  const hiddenIpc = v8Util.getHiddenValue(globalThis, kHiddenIpcKey);
  if (hiddenIpc) {
    hiddenIpc.on('message', (channel, ports, args) => {
      ipcRenderer.emit(channel, { sender: ipcRenderer, ports }, ...args);
    });
  }
  ipcRenderer.send = function send(channel, ...args) {
    ipc.send(false, channel, args);
  };
  ipcRenderer.sendSync = function sendSync(channel, ...args) {
    return unwrap(ipc.sendSync(false, channel, args));
  };
  ipcRenderer.sendToHost = function sendToHost(channel, ...args) {
    ipc.sendToHost(channel, args);
  };
  // What the IPC object throws (a closed connection, a value that cannot be cloned) is thrown here too; its
  // promise settles with the answer's value or its reason.
  ipcRenderer.invoke = function invoke(channel, ...args) {
    return ipc.invoke(false, channel, args);
  };
  ipcRenderer.postMessage = function postMessage(channel, message, transfer) {
    ipc.postMessage(channel, message, transfer);
  };
  return ipcRenderer;
};
