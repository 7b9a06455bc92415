// A page's message on a channel named like one of the main IPC object's own events ('error', 'newListener',
// 'removeListener') is a message like any other: with nobody listening it is dropped (an 'error' emitted on an
// event emitter with no listener would end the main process), and the channel's listeners hear it with the
// page's event, by every road (send, postMessage with a port, sendSync).
'use strict';

const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_emitter_channels');

function nextDone() {
  return new Promise((resolve) => ipcMain.once('done', (event, value, answer) => resolve({ event, value, answer })));
}

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const label = `sandbox ${sandbox}`;
    const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox }));
    const unheard = nextDone();
    page._loadURL('data:text/html,<p>emitter channels', {});
    const first = await unheard;
    check.expect(first.value === 'unheard', `${label}: first done carries ${first.value}`);
    check.expect(first.answer === "threw: No listener for 'error'", `${label}: unheard sync answer ${first.answer}`);

    const heard = [];
    const ownEvents = [];
    const record = (name) =>
      function (...args) {
        if (args[0] && args[0].sender === page) {
          heard.push([name, args[1], args[0].ports ? args[0].ports.length : 0]);
          if (name === 'error' && typeof args[1] === 'string' && args[1].endsWith('sync')) args[0].returnValue = 'got it';
        } else {
          ownEvents.push([name, args[0]]);
        }
      };
    const onNewListener = record('newListener');
    const onRemoveListener = record('removeListener');
    const onError = record('error');
    ipcMain.on('newListener', onNewListener);
    ipcMain.on('removeListener', onRemoveListener);
    ipcMain.on('error', onError);
    const second = nextDone();
    check.expect(testControls.sendToPageFrame(page.id, false, 'listening', []), `${label}: no 'listening' sent`);
    const done = await second;
    check.expect(done.answer === 'got it', `${label}: heard sync answer ${done.answer}`);
    const expected = [
      ['error', 'heard sent', 0],
      ['error', 'heard posted', 1],
      ['error', 'heard sent sync', 0],
      ['newListener', 'heard as newListener', 0],
      ['removeListener', 'heard as removeListener', 0],
    ];
    check.expect(JSON.stringify(heard) === JSON.stringify(expected), `${label}: heard ${JSON.stringify(heard)}`);
    ipcMain.removeListener('error', onError);
    ipcMain.removeListener('removeListener', onRemoveListener);
    ipcMain.removeListener('newListener', onNewListener);
    // The emitter's own events: listeners added after the 'newListener' one ('done' is a once listener), and the
    // removals while the 'removeListener' listener was there.
    const own = [
      ['newListener', 'removeListener'],
      ['newListener', 'error'],
      ['newListener', 'done'],
      ['removeListener', 'done'],
      ['removeListener', 'error'],
    ];
    check.expect(JSON.stringify(ownEvents) === JSON.stringify(own), `${label}: own events ${JSON.stringify(ownEvents)}`);
    page.destroy();
  }
  check.pass();
});
