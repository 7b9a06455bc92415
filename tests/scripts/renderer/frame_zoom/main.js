// A page's zoom through the web-frame objects of its renderer: a level set and read back synchronously by the
// top frame and by a sub-frame, a level beyond the page's zoom range taken at its bounds, in both clients.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_frame_zoom');

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox }));
    await new Promise((resolve) => {
      page.once('did-finish-load', resolve);
      page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    });
    const results = await new Promise((resolve) => {
      ipcMain.once('zoomed', (event, values) => resolve(values));
      testControls.sendToPageFrame(page.id, false, 'zoom', []);
    });
    check.expect(results.length === 7, `sandbox ${sandbox}: ${results.length} results`);
    for (const [name, passed] of results) check.expect(passed === true, `sandbox ${sandbox}: ${name}: ${passed}`);
    page.destroy();
  }
  check.pass();
});
