// A page whose scripts never rest (an endless animation-frame loop and a storm of timers that re-arm) leaves
// its renderer answering the main process, and the main process its own work; once the page goes, its renderer
// process ends, and with it all that the page held.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_busy_page');

const isRunning = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code !== 'ESRCH';
  }
};

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') }));
  const started = new Promise((resolve) => ipcMain.once('started', resolve));
  page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  await started;
  const pid = page.getOSProcessId();
  check.expect(pid > 0 && isRunning(pid), `the renderer's pid ${pid}`);
  // The renderer answers each ping in turn while the page's timers and frames run.
  for (let count = 1; count <= 3; ++count) {
    const pong = new Promise((resolve) => ipcMain.once('pong', (event, answered) => resolve(answered)));
    page.mainFrame.sendMessage(false, 'ping', [count]);
    check.expect((await pong) === count, `ping ${count} answered`);
  }
  page.destroy();
  for (let waited = 0; isRunning(pid) && waited < 200; ++waited) await new Promise((resolve) => setTimeout(resolve, 50));
  check.expect(!isRunning(pid), `the renderer ${pid} still runs after its page went`);
  check.pass();
});
