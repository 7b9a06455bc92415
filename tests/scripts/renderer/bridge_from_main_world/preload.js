// Publishes values of every kind the bridge copies, for the page's own scripts to check.
const { contextBridge, ipcRenderer } = require('kestrane');

class Thing {
  constructor() {
    this.a = 1;
  }
  method() {
    return 2;
  }
}
class SubError extends Error {}
function original() {
  return 'original';
}
function nested(levels) {
  let value = 1;
  for (let i = 0; i < levels; ++i) value = { value };
  return value;
}

contextBridge.exposeInMainWorld('bridged', {
  instance: new Thing(),
  result: () => ({ made: 'in the isolated world' }),
  throwsSubclass: () => {
    throw new SubError('thrown in the isolated world');
  },
  rejectsWithSubclass: () => Promise.reject(new SubError('rejected in the isolated world')),
  giveFunction: () => original,
  isOriginal: (fn) => fn === original,
  isolatedNode: () => document.getElementById('target'),
  nested,
  report: (results) => ipcRenderer.send('results', results),
});
