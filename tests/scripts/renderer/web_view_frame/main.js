// Frames marked as embedded web views: the runtime's main-world script hands the main world's two operations to
// the host the isolated world left for them; an iframe marked with one of them gets no runtime although its page
// allows the runtime in sub-frames, while an unmarked iframe beside it gets its own. The page itself sees none
// of it. A page of the web-view type answers "isWebView" true, and a window it opens (a frame with an opener)
// false, in both clients.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_web_view_frame');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({
    preload: path.join(__dirname, 'preload.js'),
    sandbox: false,
    nodeIntegrationInSubFrames: true,
  }));
  const subFrames = [];
  ipcMain.on('sub-frame', (event, url) => subFrames.push(url));
  const hostNames = new Promise((resolve) => ipcMain.once('host', (event, names) => resolve(names)));
  const plainReported = new Promise((resolve) => ipcMain.on('sub-frame', (event, url) => {
    if (url.endsWith('#plain')) resolve();
  }));
  const loaded = new Promise((resolve) => page.once('did-finish-load', resolve));
  page._loadURL(fileUrl('index.html'), {});

  check.expect((await hostNames) === 'allowEmbedderElementNamesDuring,tagAsWebView', 'the host got other names');
  // The marked frame was added first: a report of its own would have come before the plain frame's.
  await Promise.all([plainReported, loaded]);
  check.expectSteps(subFrames, [`${fileUrl('child.html')}#plain`]);
  const childUrls = page.mainFrame.childFrames.map((frame) => frame.documentUrl).sort();
  check.expectSteps(childUrls, [`${fileUrl('child.html')}#marked`, `${fileUrl('child.html')}#plain`]);
  const seen = await page.mainFrame.runScript(
    '[typeof isolatedApi, typeof embeddedViewsHost, typeof tagAsWebView, typeof process].join()');
  check.expect(seen === 'undefined,undefined,undefined,undefined', `the page sees ${seen}`);
  page.destroy();

  for (const sandbox of [false, true]) {
    const preferences = { preload: path.join(__dirname, 'view_preload.js'), sandbox, type: 'webview' };
    const view = new webContents.WebContents(preferences);
    view._setNextChildWebPreferences(preferences);
    // The window the view opens answers too, and nothing else holds its page.
    view.on('did-create-window', (event, opened) => check.keep(opened));
    const answers = await new Promise((resolve) => {
      const seen = [];
      ipcMain.on('is-web-view', function onAnswer(event, answer) {
        seen.push(answer);
        if (seen.length < 2) return;
        ipcMain.removeListener('is-web-view', onAnswer);
        resolve(seen);
      });
      view._loadURL(fileUrl('index.html'), {});
    });
    check.expect(JSON.stringify(answers) === JSON.stringify([{ hasOpener: false, isWebView: true },
                                                             { hasOpener: true, isWebView: false }]),
                 `sandbox ${sandbox}: ${JSON.stringify(answers)}`);
    for (const opened of webContents.getAllWebContents()) opened.destroy();
  }
  check.pass();
});
