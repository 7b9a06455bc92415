// Runs in the page's renderer before the page; publishes the page's only way to the main script.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('greeter', {
  greet: (name) => ipcRenderer.invoke('greet', name),
  onNews: (callback) => ipcRenderer.on('news', (event, text) => callback(text)),
  done: (report) => ipcRenderer.send('done', report),
});
