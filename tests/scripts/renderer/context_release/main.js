// A sub-frame's IPC object after its document was replaced (its creation context released, the frame kept):
// every method throws the IPC module's Error and sends nothing, while the top frame and the sub-frame's new
// document go on working.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_context_release');

const kUnbound = 'The frame or context of this IPC object went';

const nextMessage = (channel) => new Promise((resolve) => ipcMain.once(channel, (event, value) => resolve(value)));

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const label = `sandbox ${sandbox}`;
    const page = check.keep(new webContents.WebContents({
      preload: path.join(__dirname, 'preload.js'),
      sandbox,
      nodeIntegrationInSubFrames: true,
    }));
    const after = [];
    const onAfter = () => after.push('message');
    ipcMain.on('after', onAfter);
    ipcMain.handle('ping', () => 'pong');
    ipcMain.handle('after', () => after.push('invoke'));

    const firstReady = nextMessage('ready');
    const loaded = new Promise((resolve) => page.once('did-finish-load', resolve));
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    check.expect((await firstReady) === 'first.html', `${label}: the sub-frame's first document`);
    await loaded;

    const held = nextMessage('held');
    testControls.sendToPageFrame(page.id, false, 'hold', []);
    const childRoutingId = await held;

    const secondReady = nextMessage('ready');
    const secondUrl = pathToFileURL(path.join(__dirname, 'second.html')).href;
    check.expect(testControls.navigatePageFrame(page.id, childRoutingId, secondUrl), `${label}: no navigation`);
    check.expect((await secondReady) === 'second.html', `${label}: the sub-frame's second document`);

    const tried = nextMessage('tried');
    testControls.sendToPageFrame(page.id, false, 'try', []);
    const report = await tried;
    check.expect(Object.keys(report.attempts).length === 5, `${label}: ${JSON.stringify(report.attempts)}`);
    for (const [name, outcome] of Object.entries(report.attempts)) {
      check.expect(outcome === kUnbound, `${label}: ${name} after the release: ${outcome}`);
    }
    check.expect(report.top === 'pong', `${label}: the top frame's invoke gave ${report.top}`);
    check.expect(after.length === 0, `${label}: the released context still sent ${after.join()}`);
    ipcMain.removeListener('after', onAfter);
    ipcMain.removeHandler('ping');
    ipcMain.removeHandler('after');
    page.destroy();
  }
  check.pass();
});
