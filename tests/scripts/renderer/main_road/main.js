// The main road of a page's scripts, with the sandbox on and off and context isolation on: the preload publishes
// an API, the page calls it, the preload invokes, the main process's handler answers and the page's promise
// resolves; the main process sends to the page and the page's callback gets it. The page itself sees neither
// require nor process. Without context isolation and with the script runtime allowed, the page itself can
// require('kestrane').
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_main_road');

const url = pathToFileURL(path.join(__dirname, 'index.html')).href;
const preload = path.join(__dirname, 'preload.js');

ipcMain.handle('ping', (event, value) => value + 1);

function runPage(options) {
  return new Promise((resolve) => {
    const page = new webContents.WebContents({ preload, contextIsolation: true, ...options });
    const reports = [];
    const label = JSON.stringify(options);
    const onReport = (event, record) => {
      if (event.sender !== page) return;
      reports.push(record);
      if (record.answer !== undefined) {
        check.expect(testControls.sendToPageFrame(page.id, false, 'tick', ['tock']), `${label}: no tick sent`);
      }
      if (record.tick === undefined) return;
      ipcMain.removeListener('report', onReport);
      check.expect(
        JSON.stringify(reports) ===
          JSON.stringify([{ requireType: 'undefined', processType: 'undefined' }, { answer: 42 }, { tick: 'tock' }]),
        `${label}: reports ${JSON.stringify(reports)}`
      );
      page.destroy();
      resolve();
    };
    ipcMain.on('report', onReport);
    page._loadURL(url, {});
  });
}

function runScriptRuntimePage() {
  return new Promise((resolve) => {
    const page = new webContents.WebContents({ nodeIntegration: true, contextIsolation: false });
    const onReport = (event, record) => {
      if (event.sender !== page) return;
      ipcMain.removeListener('report', onReport);
      check.expect(
        JSON.stringify(record) === JSON.stringify({ answer: 2, requireType: 'function', processType: 'object' }),
        `the page with the script runtime reports ${JSON.stringify(record)}`
      );
      page.destroy();
      resolve();
    };
    ipcMain.on('report', onReport);
    page._loadURL(pathToFileURL(path.join(__dirname, 'node_page.html')).href, {});
  });
}

app.whenReady().then(async () => {
  await runPage({ sandbox: true });
  await runPage({ sandbox: false });
  await runScriptRuntimePage();
  check.pass();
});
