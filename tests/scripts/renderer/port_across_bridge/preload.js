// Hands the page one end of a channel whose other end the preload answers on, and sends a port the page gives
// it on to the main process.
const { contextBridge, ipcRenderer } = require('kestrane');

const channel = new MessageChannel();
channel.port1.onmessage = ({ data }) => channel.port1.postMessage(`the preload heard ${data}`);

contextBridge.exposeInMainWorld('bridge', {
  port: () => channel.port2,
  toMain: (port) => ipcRenderer.postMessage('page port', null, [port]),
  report: (name, value) => ipcRenderer.send('seen', name, value),
});
