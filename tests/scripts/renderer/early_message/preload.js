// Before the document has an element, asks the main process to send it a message; reports each arrival with
// whether the document element existed by then, and how many came once the main process's last message is in.
const { ipcRenderer } = require('kestrane');

const arrivals = [];
ipcRenderer.on('early', () => {
  arrivals.push(document.documentElement !== null);
  ipcRenderer.send('arrived');
});
ipcRenderer.on('last', () => ipcRenderer.send('arrivals', arrivals));
ipcRenderer.sendSync('send-early', document.documentElement === null);
