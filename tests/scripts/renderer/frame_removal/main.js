// A sub-frame removed while its invoke is under way: its invoke settles with the IPC module's Error, every
// method of its IPC object throws that Error and sends nothing, the top frame goes on working, and the late
// reply to the sub-frame's invoke is refused; the sub-frame's web-frame object throws an Error naming the
// member read, except for a lookup that needs no frame of its own.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_frame_removal');

const kUnbound = 'The frame or context of this IPC object went';

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = new webContents.WebContents({
      preload: path.join(__dirname, 'preload.js'),
      sandbox,
      nodeIntegrationInSubFrames: true,
    });
    const after = [];
    const onAfter = (event) => after.push(event.frameId);
    ipcMain.on('after', onAfter);
    ipcMain.handle('ping', () => 'pong');
    let slowReply;
    ipcMain.handle('slow', (event) => {
      slowReply = event._replyChannel;
      return new Promise(() => {});
    });
    await new Promise((resolve) => {
      const ready = new Set();
      const onReady = (event, which) => {
        ready.add(which);
        if (ready.size < 2) return;
        ipcMain.removeListener('ready', onReady);
        resolve();
      };
      ipcMain.on('ready', onReady);
      page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    });
    const report = await new Promise((resolve) => {
      ipcMain.once('removed', (event, value) => resolve(value));
      testControls.sendToPageFrame(page.id, false, 'remove-child', []);
    });
    const label = `sandbox ${sandbox}`;
    for (const [name, outcome] of Object.entries(report.attempts)) {
      check.expect(outcome === kUnbound, `${label}: ${name} after the removal: ${outcome}`);
    }
    check.expect(Object.keys(report.attempts).length === 5, `${label}: ${JSON.stringify(report.attempts)}`);
    for (const member of ['parent', 'getZoomLevel']) {
      const expected = `The frame of this web-frame object went, so ${member} can no longer run`;
      check.expect(report.frameErrors[member] === expected, `${label}: ${member}: ${report.frameErrors[member]}`);
    }
    check.expect(report.stillFinds, `${label}: the removed frame's object no longer finds the top frame`);
    check.expect(report.pending === `rejected: ${kUnbound}`, `${label}: the pending invoke ${report.pending}`);
    check.expect(report.top === 'pong', `${label}: the top frame's invoke gave ${report.top}`);
    check.expect(slowReply !== undefined && slowReply.sendReply({ result: 'late' }) === false,
                 `${label}: the late reply was taken`);
    check.expect(after.length === 0, `${label}: the removed frame still sent ${after.length} messages`);
    ipcMain.removeListener('after', onAfter);
    ipcMain.removeHandler('ping');
    ipcMain.removeHandler('slow');
    page.destroy();
  }
  check.pass();
});
