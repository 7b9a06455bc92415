// Invokes each channel in turn and reports how each invoke settled.
const { ipcRenderer } = require('kestrane');

(async () => {
  const settled = [];
  for (const channel of ['dropped', 'throws', 'rejects', 'answers']) {
    try {
      settled.push(`${channel} resolved ${await ipcRenderer.invoke(channel, 'x')}`);
    } catch (error) {
      settled.push(`${channel} rejected ${error.constructor.name}: ${error.message}`);
    }
  }
  ipcRenderer.send('settled', settled);
})();
