// Invokes the main process 50 times in a row when asked to, then says it is done.
const { ipcRenderer } = require('kestrane');

ipcRenderer.on('go', async () => {
  let sum = 0;
  for (let i = 0; i < 50; ++i) sum += await ipcRenderer.invoke('count', i);
  ipcRenderer.send('counted', sum);
});
ipcRenderer.send('ready');
