// Sends synchronously when the main process says so, with a timer of its own due before the answer comes, and
// reports what it saw in which order.
const { ipcRenderer } = require('kestrane');
const { setTimeout } = require('timers');

const seen = [];
ipcRenderer.on('during', (event, n) => seen.push(`message ${n}`));
ipcRenderer.on('start', () => {
  setTimeout(() => seen.push('timer'), 10);
  seen.push(`reply ${ipcRenderer.sendSync('slow', 'question')}`);
  setTimeout(() => ipcRenderer.send('seen', seen), 300);
});
ipcRenderer.send('ready');
