// A renderer is listed in the metrics while it runs, and no longer once its last page is gone; the main process
// keeps nothing of the ended renderers (no process handles left open).
'use strict';

const fs = require('fs');
const { app, webContents } = require('kestrane');
const check = require('../browser_road/support/check')('app_metrics_renderers');

const rendererPids = () => app.getAppMetrics().filter((entry) => entry.type === 'Tab').map((entry) => entry.pid);
const processHandles = () => fs.readdirSync('/proc/self/fd').filter((fd) => {
  try {
    return fs.readlinkSync(`/proc/self/fd/${fd}`) === 'anon_inode:[pidfd]';
  } catch {
    return false;  // the directory's own descriptor
  }
}).length;

async function loadedPage() {
  const page = check.keep(new webContents.WebContents({}));
  const stopped = new Promise((resolve) => page.once('did-stop-loading', resolve));
  page._loadURL('data:text/html,<p>metrics</p>', {});
  await stopped;
  return page;
}

// The exit of a renderer whose host went is told in the same turn; a short wait lets the process end.
const settle = () => new Promise((resolve) => setTimeout(resolve, 100));

app.whenReady().then(async () => {
  try {
    const handlesBefore = processHandles();
    for (let round = 0; round < 5; round++) {
      const page = await loadedPage();
      const pid = page.getOSProcessId();
      check.expect(pid > 0 && rendererPids().includes(pid), `round ${round}: renderer ${pid} not listed`);
      page.destroy();
      await settle();
      check.expect(!rendererPids().includes(pid), `round ${round}: the ended renderer ${pid} is still listed`);
    }
    check.expect(rendererPids().length === 0, `renderers listed: ${rendererPids()}`);
    const handlesAfter = processHandles();
    check.expect(handlesAfter === handlesBefore, `process handles: ${handlesBefore} before, ${handlesAfter} after`);
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
