// A message the main process sends a frame before its document element exists waits, and arrives once, after
// the element exists.
'use strict';

const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_early_message');

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
    let sentBeforeTheElement = false;
    ipcMain.once('send-early', (event, noElementYet) => {
      sentBeforeTheElement = noElementYet && testControls.sendToPageFrame(page.id, false, 'early', []);
      event.returnValue = true;
    });
    // The frame's messages keep their order: once the last one is in, a second early one would be too.
    ipcMain.once('arrived', () => testControls.sendToPageFrame(page.id, false, 'last', []));
    const arrivals = await new Promise((resolve) => {
      ipcMain.once('arrivals', (event, values) => resolve(values));
      page._loadURL('data:text/html,<p>early', {});
    });
    check.expect(sentBeforeTheElement, `sandbox ${sandbox}: the message did not go before the document element`);
    check.expect(JSON.stringify(arrivals) === '[true]', `sandbox ${sandbox}: arrivals ${JSON.stringify(arrivals)}`);
    page.destroy();
  }
  check.pass();
});
