// Runs in the page's renderer before the page; publishes the page's only way to the main script.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('greeter', {
  greet: (names) => ipcRenderer.invoke('greet', names),
  onNews: (callback) => ipcRenderer.on('news', (event, text) => callback(text)),
  ready: (layout) => ipcRenderer.send('ready', layout),
  done: (report) => ipcRenderer.send('done', report),
});
