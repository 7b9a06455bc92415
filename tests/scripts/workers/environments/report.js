// Tells its page what it can reach, then echoes every message it gets.
const runtime = typeof process !== 'undefined';
postMessage({
  require: typeof require,
  type: runtime ? process.type : null,
  frameProperties: runtime ? ['isMainFrame', 'contextIsolated', 'contextId'].filter((name) => name in process) : [],
  platform: typeof require === 'function' ? require('os').platform() : null,
  self: self === globalThis,
});
onmessage = (event) => postMessage({ echo: event.data });
