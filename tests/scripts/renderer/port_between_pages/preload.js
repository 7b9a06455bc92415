// The first page keeps one end of a channel and posts the other to the main process, which hands it to the
// second page; the second page answers on it. The first page reports the answer, and the close it hears once
// the second page's renderer is gone.
const { ipcRenderer } = require('kestrane');

ipcRenderer.on('start', () => {
  const channel = new MessageChannel();
  channel.port1.onmessage = ({ data }) => ipcRenderer.send('answer', data);
  channel.port1.onclose = () => ipcRenderer.send('closed');
  ipcRenderer.postMessage('hand over', null, [channel.port2]);
  channel.port1.postMessage('question');
});
ipcRenderer.on('take', (event) => {
  const [port] = event.ports;
  port.onmessage = ({ data }) => port.postMessage(`answer to ${data}`);
});
