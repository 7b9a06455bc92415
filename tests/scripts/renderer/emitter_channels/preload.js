// Sends on the channels whose names are also the main IPC object's own events, by every road a page has: first
// while the main process listens on none of them, then, when told, while it listens on 'error'.
const { ipcRenderer } = require('kestrane');

function sendEveryRoad(value) {
  ipcRenderer.send('error', `${value} sent`);
  ipcRenderer.postMessage('error', `${value} posted`, [new MessageChannel().port2]);
  let answer;
  try {
    answer = ipcRenderer.sendSync('error', `${value} sent sync`);
  } catch (error) {
    answer = `threw: ${error.message}`;
  }
  ipcRenderer.send('newListener', `${value} as newListener`);
  ipcRenderer.send('removeListener', `${value} as removeListener`);
  ipcRenderer.send('done', value, answer);
}

ipcRenderer.on('listening', () => sendEveryRoad('heard'));
sendEveryRoad('unheard');
