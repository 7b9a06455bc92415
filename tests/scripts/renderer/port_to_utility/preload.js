// Posts one end of a channel to the main process and at once sends 1,000 numbered messages on the other end,
// while the posted end travels on; reports whether the echoes came back complete and in order.
const { ipcRenderer } = require('kestrane');

const kCount = 1000;
const channel = new MessageChannel();
const echoes = [];
channel.port1.onmessage = ({ data }) => {
  echoes.push(data);
  if (echoes.length === kCount) ipcRenderer.send('echoes', echoes.every((n, i) => n === i + 1));
};
ipcRenderer.postMessage('to child', null, [channel.port2]);
for (let n = 1; n <= kCount; ++n) channel.port1.postMessage(n);
