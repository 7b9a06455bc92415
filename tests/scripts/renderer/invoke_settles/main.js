// An invoke never hangs: a reply the channel drops unanswered rejects with the IPC module's Error, a handler
// that throws or rejects gives a rejection with its message, and an answer resolves.
'use strict';

const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_invoke_settles');

ipcMain.handle('dropped', (event) => {
  check.expect(testControls.dropReply(event._replyChannel), 'the reply could not be dropped');
  return new Promise(() => {});
});
ipcMain.handle('throws', () => {
  throw new RangeError('the handler threw');
});
ipcMain.handle('rejects', async () => {
  throw new Error('the handler rejected');
});
ipcMain.handle('answers', (event, value) => `${value}!`);

const expected = [
  'dropped rejected Error: The main process gave no reply to the invoke',
  'throws rejected Error: the handler threw',
  'rejects rejected Error: the handler rejected',
  'answers resolved x!',
];

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
    const settled = await new Promise((resolve) => {
      ipcMain.once('settled', (event, values) => resolve(values));
      page._loadURL('data:text/html,<p>invokes', {});
    });
    check.expectSteps(settled, expected);
    page.destroy();
  }
  check.pass();
});
