// Reports what the runtime's code of the top frame's world was left: whether the host for the main world's
// operations is there when the preloads run, and which operations it got once the document is parsed; with them
// it marks one of two new iframes as a web view. A sub-frame's preload reports that it ran.
const { ipcRenderer } = require('kestrane');

if (process.isMainFrame) {
  const v8Util = process._linkedBinding('kestrane_v8_util');
  const host = typeof v8Util.getHiddenValue(globalThis, 'embeddedViewsHost');
  process.once('document-end', () => {
    const operations = v8Util.getHiddenValue(globalThis, 'kestrane:embedded_view_operations');
    if (operations) {
      for (const [id, mark] of [['marked', true], ['plain', false]]) {
        const frame = document.createElement('iframe');
        frame.setAttribute('src', `child.html#${id}`);
        if (mark) operations.tagAsWebView(frame);
        document.body.appendChild(frame);
      }
    }
    ipcRenderer.send('host', { host, operations: operations ? Object.keys(operations).sort().join() : 'none' });
  });
} else {
  ipcRenderer.send('sub-frame', document.URL);
}
