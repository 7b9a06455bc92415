// A page's port moved on to a utility child through the main process: the 1,000 numbered messages the page
// sent meanwhile reach the child and its echoes reach the page, all of them and in order.
'use strict';

const path = require('path');
const { app, webContents, ipcMain, utilityProcess } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_port_to_utility');

app.whenReady().then(async () => {
  const child = utilityProcess.fork(path.join(__dirname, 'child.js'));
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') });
  ipcMain.once('to child', (event) => child.postMessage({ relay: true }, event.ports));
  const inOrder = new Promise((resolve) => ipcMain.once('echoes', (event, value) => resolve(value)));
  page._loadURL('data:text/html,<p>relay', {});
  check.expect((await inOrder) === true, 'the echoes came back out of order');
  page.destroy();
  child.kill();
  check.pass();
}).catch((error) => check.fail(error.stack));
