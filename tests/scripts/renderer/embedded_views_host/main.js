// A page whose webviewTag preference is on has its runtime leave, in its isolated world, the host that the
// main world's script hands its operations to; the host keeps them for the runtime's code there, which can mark
// an iframe as a web view (its frame then gets no runtime although the page allows it in sub-frames). Without
// the preference, or without context isolation (no main-world script runs then), no host is left. The page sees
// none of it.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_embedded_views_host');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

const cases = [
  { webviewTag: true, contextIsolation: true, host: 'function', operations: 'allowEmbedderElementNamesDuring,tagAsWebView' },
  { webviewTag: false, contextIsolation: true, host: 'undefined', operations: 'none' },
  { webviewTag: true, contextIsolation: false, host: 'undefined', operations: 'none' },
];

app.whenReady().then(async () => {
  for (const { webviewTag, contextIsolation, host, operations } of cases) {
    const label = `webviewTag ${webviewTag}, contextIsolation ${contextIsolation}`;
    const page = check.keep(new webContents.WebContents({
      preload: path.join(__dirname, 'preload.js'),
      sandbox: false,
      nodeIntegrationInSubFrames: true,
      webviewTag,
      contextIsolation,
    }));
    const subFrames = [];
    const onSubFrame = (event, url) => subFrames.push(url);
    ipcMain.on('sub-frame', onSubFrame);
    const reported = new Promise((resolve) => ipcMain.once('host', (event, report) => resolve(report)));
    const loaded = new Promise((resolve) => page.once('did-finish-load', resolve));
    page._loadURL(fileUrl('index.html'), {});
    const report = await reported;
    await loaded;
    check.expect(report.host === host, `${label}: the host at the preload is ${report.host}`);
    check.expect(report.operations === operations, `${label}: the operations kept are ${report.operations}`);
    if (operations !== 'none') {
      await new Promise((resolve) => {
        if (subFrames.length > 0) return resolve();
        ipcMain.once('sub-frame', () => resolve());
      });
      check.expectSteps(subFrames, [`${fileUrl('child.html')}#plain`]);
      check.expect(page.mainFrame.childFrames.length === 2, `${label}: ${page.mainFrame.childFrames.length} frames`);
    }
    if (contextIsolation) {
      const seen = await page.mainFrame.runScript('[typeof embeddedViewsHost, typeof isolatedApi].join()');
      check.expect(seen === 'undefined,undefined', `${label}: the page sees ${seen}`);
    }
    ipcMain.removeListener('sub-frame', onSubFrame);
    page.destroy();
  }
  check.pass();
});
