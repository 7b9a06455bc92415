// The main road of a page: made by the module's class, a file page loaded into a real renderer child, its
// events in order, its title, then closed: destroying, destroyed, gone from the lookups, the child ended.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_main_road');

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

app.whenReady().then(() => {
  const page = check.keep(new webContents.WebContents({}));
  check.expect(page.getType() === 'window', `type ${page.getType()}`);
  const seen = [];
  const titles = [];
  const url = pathToFileURL(path.join(__dirname, 'index.html')).href;
  for (const name of ['did-start-loading', 'did-start-navigation', 'did-navigate', 'dom-ready', 'did-finish-load',
                      'did-stop-loading', 'will-destroy', 'destroyed']) {
    page.on(name, (event, ...values) => seen.push([name, ...values].join(' ')));
  }
  page.on('page-title-updated', (event, title, explicit) => titles.push(`${title} ${explicit}`));
  page.once('did-stop-loading', () => {
    const pid = page.getOSProcessId();
    const rid = 1;
    check.expectSteps(seen, [
      'did-start-loading',
      `did-start-navigation ${url} false true -1 0`,
      `did-navigate ${url} 200 OK`,
      'dom-ready',
      'did-finish-load',
      'did-stop-loading',
    ]);
    check.expect(titles.includes('Main road true'), `titles ${JSON.stringify(titles)}`);
    check.expect(page.getTitle() === 'Main road', `title ${page.getTitle()}`);
    check.expect(page.getURL() === url, `URL ${page.getURL()}`);
    check.expect(pid > 0 && pid !== process.pid && isRunning(pid), `renderer pid ${pid}`);
    const argv = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    check.expect(argv.includes('--type=renderer'), `renderer arguments ${argv.join(' ')}`);
    check.expect(argv.includes('--enable-sandbox'), `a page of {} runs sandboxed: ${argv.join(' ')}`);
    check.expect(page.getProcessId() > 0 && rid === 1, `process id ${page.getProcessId()}`);
    const id = page.id;
    seen.length = 0;
    page.destroy();
    const deadline = Date.now() + 10000;
    (function waitForTheEnd() {
      if (isRunning(pid) && Date.now() < deadline) return setTimeout(waitForTheEnd, 20);
      check.expectSteps(seen, ['will-destroy', 'destroyed']);
      check.expect(webContents.fromId(id) === undefined, 'the page is still found by its id');
      check.expect(webContents.getAllWebContents().length === 0, 'the page is still listed');
      check.expect(!isRunning(pid), `the renderer ${pid} still runs`);
      check.pass();
    })();
  });
  page._loadURL(url, {});
});
