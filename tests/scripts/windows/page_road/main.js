// A browser window's page: made from the window's web preferences, loaded into a real renderer child, its
// title given to the window (the window's event first), its focus, and its close: the window closes its
// child window, then itself, once its page has gone, and the renderer ends.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, BaseWindow, BrowserWindow, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_page_road');

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

app.whenReady().then(() => {
  const webPreferences = { sandbox: false };
  const win = new BrowserWindow({ show: false, webPreferences });
  const page = win.webContents;
  check.expect(page instanceof webContents.WebContents, 'the window has no page');
  check.expect(win.webContents === page, 'the page getter gives another object');
  check.expect(webContents.getAllWebContents().length === 1 && webContents.fromId(page.id) === page,
               'the page is not listed');
  check.expect(page.getType() === 'window', `page type ${page.getType()}`);
  // The window's own preferences object carries what it handed on.
  check.expect(webPreferences.show === true, `show in the preferences: ${webPreferences.show}`);
  const child = new BaseWindow({ show: false, parent: win });

  const seen = [];
  win.on('page-title-updated', (event, title, explicit) => seen.push(`window title ${title} ${explicit}`));
  page.on('page-title-updated', (event, title, explicit) => seen.push(`page title ${title} ${explicit}`));
  page.on('did-finish-load', () => seen.push('did-finish-load'));
  const url = pathToFileURL(path.join(__dirname, 'index.html')).href;

  page.once('did-stop-loading', () => {
    check.expectSteps(seen, ['window title Window road true', 'page title Window road true', 'did-finish-load']);
    check.expect(win.getTitle() === 'Window road', `window title ${win.getTitle()}`);
    const pid = page.getOSProcessId();
    check.expect(pid > 0 && isRunning(pid), `renderer pid ${pid}`);
    const argv = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    check.expect(!argv.includes('--enable-sandbox'), `the window's preferences were not used: ${argv.join(' ')}`);

    check.expect(!win.isWebViewFocused(), 'the page has the focus before anyone gave it');
    win.focusOnWebView();
    check.expect(win.isWebViewFocused(), 'focusOnWebView did not focus the page');
    win.blurWebView();
    check.expect(!win.isWebViewFocused(), 'blurWebView left the focus on the page');

    // The page is active only while its window is.
    win.show();
    win.focus();
    const activeInActiveWindow = page.isFocused();
    win.blur();
    check.expect(activeInActiveWindow && !page.isFocused(),
                 `page active ${activeInActiveWindow} in the active window, ${page.isFocused()} after its blur`);

    seen.length = 0;
    for (const name of ['close', 'will-destroy', 'destroyed']) page.on(name, () => seen.push(`page ${name}`));
    win.on('close', () => seen.push('window close'));
    win.on('closed', () => seen.push('window closed'));
    child.on('closed', () => seen.push('child closed'));
    win.close();
    const deadline = Date.now() + 10000;
    (function waitForTheEnd() {
      if ((isRunning(pid) || !win.isDestroyed()) && Date.now() < deadline) return setTimeout(waitForTheEnd, 20);
      check.expectSteps(seen, ['window close', 'page close', 'page will-destroy', 'page destroyed', 'child closed',
                               'window closed']);
      check.expect(BaseWindow.getAllWindows().length === 0, 'a window is still open');
      check.expect(webContents.getAllWebContents().length === 0, 'the page is still listed');
      check.expect(!isRunning(pid), `the renderer ${pid} still runs`);
      check.expect(page.isPageDestroyed(), 'the page of the closed window is not destroyed');
      check.pass();
    })();
  });
  page._loadURL(url, {});
});
