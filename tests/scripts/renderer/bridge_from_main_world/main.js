// The context bridge, checked by the page's own main-world scripts: the published object is frozen and cannot
// be deleted, a class instance arrives as a plain object of the main world without its methods, results and
// thrown or rejected Error subclasses are main-world objects carrying the message only, functions are
// main-world proxies and one passed back is the original, a node from the isolated world is the main world's
// own, and 999 levels of nesting pass where 1000 throw.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_bridge_from_main_world');

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
    const results = await new Promise((resolve) => {
      ipcMain.once('results', (event, values) => resolve(values));
      page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    });
    check.expect(results.length === 15, `sandbox ${sandbox}: ${results.length} results`);
    for (const [name, passed] of results) check.expect(passed === true, `sandbox ${sandbox}: ${name} ${passed}`);
    page.destroy();
  }
  check.pass();
});
