// In the sub-frame: hands its IPC object to the top frame and says which document it runs in. In the top
// frame: holds the sub-frame's IPC object when told, and later tries every one of its methods.
const { ipcRenderer, webFrame } = require('kestrane');

if (!process.isMainFrame) {
  globalThis.childIpc = ipcRenderer;
  ipcRenderer.send('ready', location.href.split('/').pop());
} else {
  let held;
  ipcRenderer.on('hold', () => {
    held = document.getElementById('child').contentWindow.childIpc;
    ipcRenderer.send('held', webFrame.firstChild.routingId);
  });
  ipcRenderer.on('try', async () => {
    const attempts = {};
    const calls = {
      send: () => held.send('after'),
      sendSync: () => held.sendSync('after'),
      sendToHost: () => held.sendToHost('after'),
      invoke: () => held.invoke('after'),
      postMessage: () => held.postMessage('after', 1),
    };
    for (const [name, call] of Object.entries(calls)) {
      try {
        call();
        attempts[name] = 'sent';
      } catch (error) {
        attempts[name] = error.message;
      }
    }
    ipcRenderer.send('tried', { attempts, top: await ipcRenderer.invoke('ping') });
  });
}
