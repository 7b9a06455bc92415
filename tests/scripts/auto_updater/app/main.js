// Run from an archive by run.sh: version 1.0.0 checks a loopback feed (no update, an archive whose SHA-256 is
// not the feed's, then the real one), installs it and relaunches; the relaunched 2.0.0 says so in a file.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, autoUpdater } = require('kestrane');

const output = process.env.UPDATE_TEST_OUTPUT;
const updateArchive = process.env.UPDATE_TEST_ARCHIVE;

function fail(message) {
  console.error(`auto_updater: FAILED: ${message}`);
  app.exit(1);
}
function expect(condition, message) {
  if (!condition) fail(message);
  return condition;
}
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

if (app.getVersion() === '2.0.0') {
  fs.writeFileSync(output, `relaunched ${app.getVersion()}\n`);
  app.whenReady().then(() => app.quit());
} else {
  app.whenReady().then(run).catch((error) => fail(error.stack));
}

// The events of one check, until `last` is seen; each as [name, ...values].
function eventsUntil(last) {
  const names = ['checking-for-update', 'update-available', 'update-not-available', 'update-downloaded', 'error'];
  return new Promise((resolve) => {
    const seen = [];
    const listeners = names.map((name) => {
      const listener = (...values) => {
        seen.push([name, ...values]);
        if (name === last || name === 'error') {
          names.forEach((other, i) => autoUpdater.removeListener(other, listeners[i]));
          resolve(seen);
        }
      };
      autoUpdater.on(name, listener);
      return listener;
    });
  });
}

async function run() {
  const archive = fs.readFileSync(updateArchive);
  const feed = (digest) => JSON.stringify({
    version: '2.0.0', url: `${base}/update.pelk`, sha256: digest, name: 'Version 2', notes: 'Better', pub_date: '2026-12-01T10:00:00Z',
  });
  const server = http.createServer((request, response) => {
    if (request.url === '/none') return response.writeHead(204).end();
    if (request.url === '/feed') return response.end(feed(sha256(archive)));
    if (request.url === '/feed-wrong') return response.end(feed('0'.repeat(64)));
    if (request.url === '/update.pelk') return response.end(archive);
    response.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const running = app.getAppPath();
  const runningDigest = sha256(fs.readFileSync(running));

  let refused;
  try {
    autoUpdater.setFeedURL({ url: 'http://example.com/feed' });
  } catch (error) {
    refused = error;
  }
  expect(refused instanceof TypeError && autoUpdater.getFeedURL() === '', `a plain http feed elsewhere: ${refused}`);

  autoUpdater.setFeedURL({ url: `${base}/none` });
  let events = eventsUntil('update-not-available');
  autoUpdater.checkForUpdates();
  expect(JSON.stringify((await events).map(([name]) => name)) === '["checking-for-update","update-not-available"]',
         'no update');

  autoUpdater.setFeedURL(`${base}/feed-wrong`);
  events = eventsUntil('update-downloaded');
  autoUpdater.checkForUpdates();
  const wrong = await events;
  const error = wrong[wrong.length - 1];
  expect(error[0] === 'error' && error[1] instanceof Error && error[1].code === 3 && typeof error[2] === 'string',
         `a wrong SHA-256 gave ${JSON.stringify(wrong)}`);
  expect(sha256(fs.readFileSync(running)) === runningDigest, 'a wrong archive replaced the running one');
  expect(!fs.existsSync(path.join(app.getPath('userData'), 'pending-update.pelk')), 'a wrong download was kept');

  autoUpdater.setFeedURL(`${base}/feed`);
  events = eventsUntil('update-downloaded');
  autoUpdater.checkForUpdates();
  const good = await events;
  expect(JSON.stringify(good.map(([name]) => name)) ===
         '["checking-for-update","update-available","update-downloaded"]', `events ${JSON.stringify(good)}`);
  const [, event, notes, name, date, url, install] = good[2];
  expect(typeof event.preventDefault === 'function' && notes === 'Better' && name === 'Version 2' &&
         date instanceof Date && date.getTime() === Date.parse('2026-12-01T10:00:00Z') && url === `${base}/update.pelk` &&
         typeof install === 'function', `update-downloaded values ${JSON.stringify(good[2])}`);

  let beforeQuit = 0;
  autoUpdater.on('before-quit-for-update', () => { beforeQuit += 1; });
  server.close();
  install();
  let again;
  try {
    install();
  } catch (thrown) {
    again = thrown;
  }
  expect(again instanceof Error, 'the install function ran twice');
  expect(beforeQuit === 1, `before-quit-for-update came ${beforeQuit} times`);
  expect(sha256(fs.readFileSync(running)) === sha256(archive), 'the running archive was not replaced');
  console.log('auto_updater: installed');
}
