// A page that script reaches only through its own listeners (an awaiting function is held only by what it
// awaits) still tells its renderer's end: while the renderer runs, a collection does not take the page. The
// renderer is killed right after two full collections, and the process-gone event must come.
'use strict';

const path = require('path');
const v8 = require('v8');
const vm = require('vm');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_process_gone_unheld');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

function loadUnheldPage() {
  return new Promise((resolve) => {
    const page = new webContents.WebContents({});
    page.once('did-stop-loading', () => resolve(page.getOSProcessId()));
    page.once('render-process-gone', (event, details) => {
      check.expect(details.reason === 'killed', `process gone ${JSON.stringify(details)}`);
      check.pass();
    });
    page._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
  });
}

app.whenReady().then(async () => {
  const pid = await loadUnheldPage();
  // From a later turn, so that no frame of the page's own events still holds it.
  setImmediate(() => {
    collectGarbage();
    collectGarbage();
    try {
      process.kill(pid, 'SIGKILL');
    } catch (error) {
      check.fail(`the renderer ended before the kill, with its page collected (${error.code})`);
    }
  });
  // Ends a run whose event never comes (the page was collected with its renderer) instead of waiting for ever.
  setTimeout(() => check.fail('no render-process-gone within 30 s'), 30000).unref();
});
