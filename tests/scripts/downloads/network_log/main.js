// A session's network log: the capture's states and its thrown and rejected errors, a JSON file that names the
// loads of the profile's pages, a size cap that keeps the file whole, and the Authorization value written only
// when everything is captured.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, webContents, session } = require('kestrane');
const check = require('../../browser_road/support/check')('downloads_network_log');

const out = process.env.DOWNLOADS_OUT;
const kSecret = 'Basic c2VjcmV0OnZhbHVl';

const server = http.createServer((request, response) => {
  response.setHeader('Content-Type', 'text/html');
  response.end(`<!doctype html><title>${request.url}</title>`);
});

function load(page, url, options = {}) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(url, options);
  });
}

// A main-process load with the header, through the profile's network context: a download the session drops.
function loadWithSecret(page, work, url) {
  return new Promise((resolve) => {
    work.once('download-requested', (event) => {
      event.preventDefault();
      resolve();
    });
    page.downloadURL(url, { headers: { Authorization: kSecret } });
  });
}

function throwsWith(action, message, what) {
  try {
    action();
  } catch (error) {
    return check.expect(error.message === message, `${what}: threw ${error.message}`);
  }
  return check.fail(`${what}: did not throw`);
}

async function rejectsWith(promise, test, what) {
  try {
    await promise;
  } catch (error) {
    return check.expect(test(error.message), `${what}: rejected with ${error.message}`);
  }
  return check.fail(`${what}: resolved`);
}

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const page = check.keep(new webContents.WebContents({}));
    const work = session.sessionForPartition('');
    const log = work.networkLog;
    check.expect(log === work.networkLog && typeof log.beginCapture === 'function', 'one logger, kept');
    check.expect(log.isCapturing === false, 'idle at first');

    // A capture names the loads.
    const file = path.join(out, 'net.json');
    const started = log.beginCapture(file);
    check.expect(log.isCapturing === true, 'capturing while it starts');
    throwsWith(() => log.beginCapture(file), 'A network log is already being captured', 'a second start');
    await started;
    await load(page, `${base}/logged.html?q=42`);
    await loadWithSecret(page, work, `${base}/secret.bin`);
    await log.endCapture();
    check.expect(log.isCapturing === false, 'idle after the end');
    const written = JSON.parse(fs.readFileSync(file, 'utf8'));
    check.expect(written.constants && written.constants.logFormatVersion === 1 &&
                     written.constants.clientInfo.channel === 'stable' &&
                     typeof written.constants.clientInfo.command_line === 'string',
                 `constants: ${JSON.stringify(written.constants).slice(0, 200)}`);
    const named = written.events.filter((event) => event.params && event.params.url === `${base}/logged.html?q=42`);
    check.expect(named.length === 1, `an event names the URL: ${JSON.stringify(written.events).slice(0, 300)}`);
    check.expect(typeof written.polledData === 'object', 'polled data');
    const text = fs.readFileSync(file, 'utf8');
    check.expect(!text.includes(kSecret) && text.includes('Authorization: ['),
                 'the default mode writes the Authorization header without its value');

    // Refused arguments start nothing.
    throwsWith(() => log.beginCapture(null), 'The first argument must be a non-empty file path', 'null path');
    throwsWith(() => log.beginCapture(''), 'The first argument must be a non-empty file path', 'empty path');
    const invalidMode = 'Invalid detailLevel: it must be "default", "moreDetail" or "everything"';
    throwsWith(() => log.beginCapture(file, { detailLevel: 'Default' }), invalidMode, 'Default');
    throwsWith(() => log.beginCapture(file, { detailLevel: undefined }), invalidMode, 'undefined detailLevel');
    throwsWith(() => log.beginCapture(file, { fileSizeCap: 'lots' }), 'Invalid fileSizeCap: it must be a whole number of bytes',
               'fileSizeCap lots');
    check.expect(log.isCapturing === false, 'refused starts start nothing');
    await rejectsWith(log.endCapture(), (message) => message === 'No network log is being captured', 'idle end');

    // An inherited detailLevel is ignored; a missing folder rejects with the file's error.
    const inherited = Object.create({ detailLevel: 'nonsense' });
    await rejectsWith(log.beginCapture(path.join(out, 'missing', 'net.json'), inherited),
                      (message) => message.length > 0 && message !== invalidMode, 'a missing folder');
    check.expect(log.isCapturing === false, 'idle after a failed open');

    // A cap keeps the file within it and whole.
    const capped = path.join(out, 'capped.json');
    await log.beginCapture(capped, { fileSizeCap: 16384, detailLevel: 'moreDetail' });
    for (let i = 0; i < 30; ++i) await load(page, `${base}/capped-${i}.html`);
    await log.endCapture();
    const cappedText = fs.readFileSync(capped, 'utf8');
    check.expect(cappedText.length <= 16384, `the capped file holds ${cappedText.length} bytes`);
    check.expect(JSON.parse(cappedText).events.length > 0, 'the capped file parses and holds events');

    // Everything: the value too.
    const everything = path.join(out, 'everything.json');
    await log.beginCapture(everything, { detailLevel: 'everything' });
    await loadWithSecret(page, work, `${base}/secret.bin`);
    await log.endCapture();
    check.expect(fs.readFileSync(everything, 'utf8').includes(kSecret), 'everything writes the Authorization value');

    // A capture ended before its file opened settles both promises.
    const early = log.beginCapture(path.join(out, 'early.json'));
    const ended = log.endCapture();
    await rejectsWith(early, (message) => message === 'The network-log exporter could not be started', 'the early start');
    await ended;
    page.destroy();
    server.close();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
