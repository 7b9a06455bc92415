// In the sub-frame: hands its IPC object to the top frame's isolated world. In the top frame: when told, makes
// the sub-frame invoke, removes the sub-frame, then tries every method of the sub-frame's IPC object and
// invokes from the top frame itself, and reads members of the sub-frame's web-frame object.
const { ipcRenderer, webFrame } = require('kestrane');

if (!process.isMainFrame) {
  globalThis.childIpc = ipcRenderer;
  ipcRenderer.send('ready', 'child');
} else {
  ipcRenderer.on('remove-child', async () => {
    const iframe = document.getElementById('child');
    const childIpc = iframe.contentWindow.childIpc;
    const childFrame = webFrame.firstChild;
    const pending = childIpc.invoke('slow').then(
      () => 'resolved',
      (error) => `rejected: ${error.message}`
    );
    iframe.remove();
    const attempts = {};
    const calls = {
      send: () => childIpc.send('after'),
      sendSync: () => childIpc.sendSync('after'),
      sendToHost: () => childIpc.sendToHost('after'),
      invoke: () => childIpc.invoke('after'),
      postMessage: () => childIpc.postMessage('after', 1),
    };
    for (const [name, call] of Object.entries(calls)) {
      try {
        call();
        attempts[name] = 'sent';
      } catch (error) {
        attempts[name] = error.message;
      }
    }
    // The sub-frame's web-frame object: its frame's members name themselves in the Error; a lookup that needs
    // no frame of its own still works.
    const frameErrors = {};
    for (const [name, read] of [['parent', () => childFrame.parent], ['getZoomLevel', () => childFrame.getZoomLevel()]]) {
      try {
        frameErrors[name] = `read ${read()}`;
      } catch (error) {
        frameErrors[name] = error instanceof Error ? error.message : `threw ${error}`;
      }
    }
    const topFound = childFrame.frameByRoutingId(webFrame.routingId);
    ipcRenderer.send('removed', {
      attempts,
      frameErrors,
      stillFinds: topFound !== null && topFound.routingId === webFrame.routingId,
      pending: await pending,
      top: await ipcRenderer.invoke('ping'),
    });
  });
  ipcRenderer.send('ready', 'top');
}
