// One depth limit on every road between a page and the main process: a value nested as deep as the limit goes
// from the page and comes back unchanged, and one level more fails on either side with the depth error, not
// with the error about functions and native objects.
'use strict';

const path = require('path');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_clone_depth');

const LIMIT = 1000;
const DEPTH_ERROR = `The value could not be cloned: objects, arrays, maps and sets may nest at most ${LIMIT} levels deep.`;

function nest(depth) {
  let value = 'leaf';
  for (let i = 0; i < depth; ++i) value = [value];
  return value;
}

ipcMain.handle('echo', (event, value) => value);
ipcMain.handle('deeper', (event, value) => [value]);

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') }));
  const reports = await new Promise((resolve) => {
    ipcMain.once('report', (event, values) => resolve(values));
    page._loadURL('data:text/html,<p>deep values', {});
  });
  check.expectSteps(reports, [
    `echo ${LIMIT} resolved ${LIMIT}`,
    `echo ${LIMIT + 1} threw Error: ${DEPTH_ERROR}`,
    `echo 50000 threw Error: ${DEPTH_ERROR}`,
    `deeper ${LIMIT - 1} resolved ${LIMIT}`,
    // An answer the reply road refuses is its own fixed error.
    `deeper ${LIMIT} rejected Error: The answer could not be cloned`,
  ]);

  for (const depth of [LIMIT + 1, 50000]) {
    try {
      page.mainFrame.sendMessage(false, 'deep', [nest(depth)]);
      check.fail(`sending ${depth} levels to the page did not throw`);
    } catch (error) {
      check.expect(error.message === DEPTH_ERROR, `sending ${depth} levels: ${error.message}`);
    }
  }
  const received = new Promise((resolve) => ipcMain.once('received', (event, depth) => resolve(depth)));
  page.mainFrame.sendMessage(false, 'deep', [nest(LIMIT)]);
  const depth = await received;
  check.expect(depth === LIMIT, `the page received ${depth} levels`);
  page.destroy();
  check.pass();
});
