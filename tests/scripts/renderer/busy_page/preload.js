// The page's isolated way to answer the main process while its own scripts keep the renderer busy.
const { contextBridge, ipcRenderer } = require('kestrane');

ipcRenderer.on('ping', (event, count) => ipcRenderer.send('pong', count));
contextBridge.exposeInMainWorld('api', { started: (what) => ipcRenderer.send('started', what) });
