// Sends values nested to and past the limit and reports how each went.
const { ipcRenderer } = require('kestrane');

function nest(depth) {
  let value = 'leaf';
  for (let i = 0; i < depth; ++i) value = [value];
  return value;
}

function depthOf(value) {
  let depth = 0;
  for (; Array.isArray(value); value = value[0]) ++depth;
  return value === 'leaf' ? depth : -1;
}

ipcRenderer.on('deep', (event, value) => ipcRenderer.send('received', depthOf(value)));

(async () => {
  const reports = [];
  for (const [channel, depth] of [['echo', 1000], ['echo', 1001], ['echo', 50000], ['deeper', 999], ['deeper', 1000]]) {
    let answer;
    try {
      answer = ipcRenderer.invoke(channel, nest(depth));
    } catch (error) {
      reports.push(`${channel} ${depth} threw ${error.constructor.name}: ${error.message}`);
      continue;
    }
    try {
      reports.push(`${channel} ${depth} resolved ${depthOf(await answer)}`);
    } catch (error) {
      reports.push(`${channel} ${depth} rejected ${error.constructor.name}: ${error.message}`);
    }
  }
  ipcRenderer.send('report', reports);
})();
