// A session's preload scripts run in its pages before the page's own; relative ones are listed but never
// run (run.sh counts their log line); the list is replaced whole, or not at all.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, ipcMain, session, webContents } = require('kestrane');
const check = require('../../../browser_road/support/check')('sessions_preloads');

app.whenReady().then(async () => {
  const profile = session.sessionForPartition('persist:preloads');
  const sessionPreload = path.join(__dirname, 'session.js');
  profile.replacePreloadPaths([sessionPreload, 'rel.js']);
  check.expect(JSON.stringify(profile.listPreloadPaths()) === JSON.stringify([sessionPreload, 'rel.js']),
               `listed ${JSON.stringify(profile.listPreloadPaths())}`);

  const ran = [];
  ipcMain.on('preload-ran', (event, name) => ran.push(name));
  const page = check.keep(new webContents.WebContents({ session: profile, preload: path.join(__dirname, 'own.js') }));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  await new Promise((resolve) => {
    const deadline = Date.now() + 10000;
    (function poll() {
      if (ran.length >= 2 || Date.now() > deadline) return resolve();
      setTimeout(poll, 10);
    })();
  });
  check.expect(JSON.stringify(ran) === '["session","own"]', `preloads ran ${JSON.stringify(ran)}`);

  try {
    profile.replacePreloadPaths([1]);
    check.fail('[1] was taken');
  } catch (error) {
    check.expect(error instanceof TypeError, `[1]: ${error}`);
  }
  check.expect(profile.listPreloadPaths().length === 2, 'a refused list keeps the old one');
  profile.replacePreloadPaths([null]);
  check.expect(JSON.stringify(profile.listPreloadPaths()) === '[""]', `[null] ${JSON.stringify(profile.listPreloadPaths())}`);
  profile.replacePreloadPaths([]);
  check.expect(profile.listPreloadPaths().length === 0, '[] clears');
  check.pass();
});
