// One phase of run.sh, named by SESSIONS_PREFERENCES_PHASE:
//   first:  persist:Work's download folder reaches its Preferences file within the test's patience, and the
//           process is then killed; the in-memory Work changes its own and writes nothing.
//   second: a page of persist:Work adds a developer-tools workspace, and the application quits normally.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, session, webContents } = require('kestrane');
const check = require('../../../browser_road/support/check')('sessions_preferences');

const phase = process.env.SESSIONS_PREFERENCES_PHASE;
const folder = process.env.SESSIONS_PREFERENCES_FOLDER;

function waitFor(condition, what) {
  return new Promise((resolve) => {
    const deadline = Date.now() + 10000;
    (function poll() {
      if (condition()) return resolve();
      if (Date.now() > deadline) return check.fail(`waited in vain for ${what}`);
      setTimeout(poll, 20);
    })();
  });
}

function readPreferences(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

app.whenReady().then(async () => {
  const work = session.sessionForPartition('persist:Work');
  const file = path.join(work.dataFolder, 'Preferences');
  if (phase === 'first') {
    session.sessionForPartition('persist:De');
    session.sessionForPartition('Work').assignDownloadFolder(path.join(folder, 'in-memory'));
    work.assignDownloadFolder(folder);
    await waitFor(() => {
      const preferences = readPreferences(file);
      return preferences && preferences.download && preferences.download.default_directory === folder;
    }, 'the download folder in the file');
    // No time for a write at the end: whatever is not in the file by now is lost.
    process.kill(process.pid, 'SIGKILL');
    return;
  }
  const page = check.keep(new webContents.WebContents({ partition: 'persist:Work' }));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const opened = new Promise((resolve) => page.once('devtools-opened', resolve));
  page.openDevTools();
  await opened;
  page.addWorkSpace(path.join(folder, 'workspace'));
  check.pass();
});
