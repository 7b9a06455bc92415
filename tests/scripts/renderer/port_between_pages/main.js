// A port moves from one page's renderer to another's through the main process and carries the conversation
// there; when the second page goes, with its renderer, the first page's end hears its close.
'use strict';

const path = require('path');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_port_between_pages');

function loaded(page) {
  return new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL('data:text/html,<p>page', {});
  });
}

app.whenReady().then(async () => {
  const options = { preload: path.join(__dirname, 'preload.js') };
  const first = check.keep(new webContents.WebContents(options));
  const second = check.keep(new webContents.WebContents(options));
  await Promise.all([loaded(first), loaded(second)]);
  check.expect(first.getOSProcessId() !== second.getOSProcessId(), 'the pages share a renderer');

  ipcMain.once('hand over', (event) => second.mainFrame.postWithPorts('take', null, event.ports));
  const answer = new Promise((resolve) => ipcMain.once('answer', (event, value) => resolve(value)));
  first.mainFrame.sendMessage(false, 'start', []);
  check.expect((await answer) === 'answer to question', 'the second page did not answer on the port');

  const closed = new Promise((resolve) => ipcMain.once('closed', resolve));
  second.destroy();
  await closed;
  first.destroy();
  check.pass();
}).catch((error) => check.fail(error.stack));
