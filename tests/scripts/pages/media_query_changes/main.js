// A page's media query lists hear `change` when the window's size or the theme flips their answer, in the
// order the lists were made, and only then; a list held only by its listener still hears.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, ipcMain, nativeTheme } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_media_query_changes');

const same = (what, seen, expected) =>
  check.expect(JSON.stringify(seen) === JSON.stringify(expected),
               `${what}: expected ${JSON.stringify(expected)}, seen ${JSON.stringify(seen)}`);
const next = (channel) => new Promise((resolve) => ipcMain.once(channel, (event, record) => resolve(record)));

app.whenReady().then(async () => {
  nativeTheme.themeSource = 'light';
  const win = check.keep(new BrowserWindow({
    show: false, width: 400, height: 300, webPreferences: { preload: path.join(__dirname, 'preload.js') },
  }));
  win.setContentSize(400, 300);
  const ready = next('ready');
  win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
  same('the lists', await ready, {
    matchesAtStart: [false, true],
    media: '(max-width: 450px)',
    tag: '[object MediaQueryList]',
    isTarget: true,
    made: true,
    noArgument: "Failed to execute 'matchMedia' on 'Window': 1 argument required, but only 0 present.",
    illegal: "Failed to construct 'MediaQueryList': Illegal constructor",
  });

  let heard = next('heard');
  win.setContentSize(600, 300);
  same('wider', await heard, [
    ['wide', '(min-width: 500px)', true, true, true],
    ['narrow', '(max-width: 450px)', false, true, true],
  ]);
  heard = next('heard');
  win.setContentSize(650, 300);
  same('wider still, nothing flips', await heard, []);

  heard = next('heard');
  nativeTheme.themeSource = 'dark';
  // The theme's change reaches the page without a resize; ask for what it heard once the page answers.
  const dark = await win.webContents.mainFrame.runScript("matchMedia('(prefers-color-scheme: dark)').matches");
  same('dark matches', dark, true);
  await win.webContents.mainFrame.runScript('reportHeard()');
  same('the theme', await heard, [['dark', '(prefers-color-scheme: dark)', true, true, true]]);
  win.destroy();
  check.pass();
});
