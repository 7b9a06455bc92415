// The ids pages know capture devices by: the same on every load of one origin in one profile, also in the
// next run (the first run writes them down, the second compares), another for another origin and in another
// profile, and none where the page's media check refuses.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, session } = require('kestrane');
const check = require('../../../browser_road/support/check')('permissions_media_ids');

const kList = 'navigator.mediaDevices.enumerateDevices().then((list) => list.map((d) => [d.kind, d.deviceId, d.label]))';

async function devicesOf(ses, url) {
  const win = check.keep(new BrowserWindow({ show: false, webPreferences: { session: ses } }));
  const stopped = new Promise((resolve) => win.webContents.once('did-stop-loading', resolve));
  win.webContents._loadURL(url, {});
  await stopped;
  return win.webContents.mainFrame.runScript(kList);
}

app.whenReady().then(async () => {
  const pageUrl = pathToFileURL(path.join(__dirname, 'page.html')).href;
  const onDisk = session.sessionForPath(process.env.MEDIA_PROFILE);
  onDisk.assignPermissionCheckHandler(() => true);
  const first = await devicesOf(onDisk, pageUrl);
  check.expect(first.length === 2 && first[0][0] === 'audioinput' && first[1][0] === 'videoinput' &&
               first[0][2] === 'Default microphone' && /^[0-9a-f]{64}$/.test(first[0][1]) && first[0][1] !== first[1][1],
               `the devices: ${JSON.stringify(first)}`);
  check.expect(JSON.stringify(await devicesOf(onDisk, pageUrl)) === JSON.stringify(first), 'a second load');
  const elsewhere = await devicesOf(onDisk, 'data:text/html,<p>elsewhere</p>');
  check.expect(elsewhere[0][1] !== first[0][1] && /^[0-9a-f]{64}$/.test(elsewhere[0][1]),
               `another origin: ${JSON.stringify(elsewhere)}`);
  const inMemory = session.sessionForPartition('media-in-memory');
  inMemory.assignPermissionCheckHandler(() => true);
  const other = await devicesOf(inMemory, pageUrl);
  check.expect(other[0][1] !== first[0][1], 'a profile in memory');
  // The media check refuses: no ids, no labels.
  onDisk.assignPermissionCheckHandler(() => false);
  check.expect(JSON.stringify(await devicesOf(onDisk, pageUrl)) ===
               '[["audioinput","",""],["videoinput","",""]]', 'a refused check');

  const idsFile = process.env.MEDIA_IDS;
  if (fs.existsSync(idsFile)) {
    const before = fs.readFileSync(idsFile, 'utf8');
    check.expect(before === JSON.stringify(first), `the last run's ids ${before}, now ${JSON.stringify(first)}`);
  } else {
    fs.writeFileSync(idsFile, JSON.stringify(first));
  }
  check.pass();
});
