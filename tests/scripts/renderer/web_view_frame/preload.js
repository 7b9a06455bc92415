// The top frame's preload stands for the runtime's isolated-world code: it leaves a host for the main world's
// operations, and with the mark operation it got adds one marked iframe and one plain iframe. A sub-frame's
// preload reports that it ran.
const { ipcRenderer } = require('kestrane');

if (process.isMainFrame) {
  const v8Util = process._linkedBinding('kestrane_v8_util');
  v8Util.setHiddenValue(globalThis, 'embeddedViewsHost', (api) => {
    const names = Object.keys(api).sort().join();
    process.once('document-end', () => {
      for (const [id, mark] of [['marked', true], ['plain', false]]) {
        const frame = document.createElement('iframe');
        frame.setAttribute('id', id);
        frame.setAttribute('src', `child.html#${id}`);
        if (mark) api.tagAsWebView(frame);
        document.body.appendChild(frame);
      }
      ipcRenderer.send('host', names);
    });
  });
} else {
  ipcRenderer.send('sub-frame', document.URL);
}
