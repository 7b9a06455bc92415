// A window's page downloads from a loopback server: the session's `download-requested` gives the item and the
// page, the script chooses the target, and the item reports its bytes and its end. The bytes go to a temporary
// file beside the target that takes the target's name only when complete; a pause and a dropped connection are
// resumed with a Range request and the server's ETag, and a changed ETag starts over; cancelling keeps what was
// at the target; a prevented event leaves nothing; a target in a missing folder cannot be written.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, BrowserWindow, session, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('downloads_download_item');

const out = process.env.DOWNLOADS_OUT;
const kMiB = 1024 * 1024;
const kLastModified = 'Mon, 07 Dec 2026 10:00:00 GMT';

function bodyOf(size, seed) {
  const body = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) body[i] = (seed + i * 31 + (i >> 12)) & 0xff;
  return body;
}
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The server's resources: each a body, its ETag, and how it sends (delay between 64 KiB pieces, a drop after
// so many bytes of the first answer).
const resources = new Map();
const seen = [];
const server = http.createServer((request, response) => {
  seen.push({ url: request.url, range: request.headers.range, ifRange: request.headers['if-range'] });
  if (request.url === '/') {
    response.setHeader('Content-Type', 'text/html');
    response.end('<!doctype html><title>files</title><a href="/go">the file</a>');
    return;
  }
  if (request.url === '/go') {
    response.writeHead(302, { Location: '/files/r%C3%A9sum%C3%A9.bin', 'Content-Length': 0 });
    response.end();
    return;
  }
  const resource = resources.get(request.url);
  if (!resource) {
    response.writeHead(404);
    response.end();
    return;
  }
  const headers = { 'Content-Type': 'application/x-test-bytes', ETag: resource.etag, 'Last-Modified': kLastModified };
  if (resource.disposition) headers['Content-Disposition'] = resource.disposition;
  let start = 0;
  const range = /^bytes=(\d+)-$/.exec(request.headers.range || '');
  if (range && request.headers['if-range'] === resource.etag) {
    start = Number(range[1]);
    headers['Content-Range'] = `bytes ${start}-${resource.body.length - 1}/${resource.body.length}`;
    response.writeHead(206, { ...headers, 'Content-Length': resource.body.length - start });
  } else {
    response.writeHead(200, { ...headers, 'Content-Length': resource.body.length });
  }
  const dropAfter = resource.dropAfter;
  resource.dropAfter = undefined;
  let at = start;
  const sendNext = () => {
    if (response.destroyed) return;
    if (dropAfter !== undefined && at >= dropAfter) {
      response.socket.destroy();
      return;
    }
    if (at >= resource.body.length) {
      response.end();
      return;
    }
    const end = Math.min(at + 64 * 1024, resource.body.length, dropAfter === undefined ? Infinity : dropAfter);
    response.write(resource.body.subarray(at, end));
    at = end;
    setTimeout(sendNext, resource.delay);
  };
  sendNext();
});

// The next download of the session: resolves with {item, page} from `download-requested`, after `handle` ran
// in the listener.
function nextDownload(work, handle) {
  return new Promise((resolve) => {
    work.once('download-requested', (event, item, page) => {
      check.keep(item);
      handle(event, item, page);
      resolve({ item, page });
    });
  });
}

// Every event of the item, and the first `finished`.
function follow(item, onChanged = () => {}) {
  const events = [];
  const finished = new Promise((resolve) => {
    item.on('changed', (event, state) => {
      events.push(['changed', state]);
      onChanged(state);
    });
    item.on('finished', (event, state) => {
      events.push(['finished', state]);
      resolve(state);
    });
  });
  return { events, finished };
}

const listing = (folder) => fs.readdirSync(folder).sort();

async function completes(work, page, base) {
  const folder = fs.mkdtempSync(path.join(out, 'complete-'));
  const target = path.join(folder, 'out.bin');
  const body = bodyOf(3 * kMiB, 7);
  resources.set('/files/r%C3%A9sum%C3%A9.bin', { body, etag: '"v1"', delay: 20 });
  const requested = nextDownload(work, (event, item) => item.chooseTargetPath(target));
  page.downloadURL(`${base}/go`);
  const { item, page: from } = await requested;
  check.expect(from === page, 'download-requested names the page that downloaded');
  check.expect(item.constructor.name === 'DownloadItem', `the item's class: ${item.constructor.name}`);
  check.expect(item.targetName() === 'résumé.bin', `targetName: ${item.targetName()}`);
  const during = [];
  const { events, finished } = follow(item, () => {
    if (item.receivedBytes() > 0) during.push(listing(folder));
  });
  check.expect(await finished === 'completed', 'the download completes');
  check.expect(during.length > 0 && during.every((names) => names.length === 1 && names[0] !== 'out.bin' &&
                                                        names[0].startsWith('out.bin.')),
               `while it ran the folder held: ${JSON.stringify(during.slice(0, 3))}`);
  check.expect(events.filter(([name]) => name === 'finished').length === 1, 'one finished');
  check.expect(sha256(fs.readFileSync(target)) === sha256(body), 'the file holds the body');
  check.expect(item.receivedBytes() === 3145728 && item.totalBytes() === 3145728 && item.progressPercent() === 100,
               `bytes: ${item.receivedBytes()} of ${item.totalBytes()}, ${item.progressPercent()}%`);
  const urls = item.urlList();
  check.expect(urls.length === 2 && urls[0] === `${base}/go` && urls[1] === `${base}/files/r%C3%A9sum%C3%A9.bin`,
               `urlList: ${JSON.stringify(urls)}`);
  check.expect(item.sourceUrl() === urls[1], `sourceUrl: ${item.sourceUrl()}`);
  check.expect(item.entityTag() === '"v1"' && item.lastModifiedText() === kLastModified &&
                   item.contentType() === 'application/x-test-bytes',
               `validators: ${item.entityTag()} ${item.lastModifiedText()} ${item.contentType()}`);
  check.expect(item.phase() === 'completed' && item.isFinished() && !item.isResumable(), 'done and not resumable');
  check.expect(item.startedAt() > 1.7e9 && item.endedAt() >= item.startedAt(), `times ${item.startedAt()} ${item.endedAt()}`);
  check.expect(JSON.stringify(listing(folder)) === '["out.bin"]', `afterwards: ${listing(folder)}`);
  check.expect(testControls.fileDialogsShown().length === 0, 'no dialog for a chosen path');
}

// Pauses once `count` bytes arrived, checks the pause, then resumes; resolves when finished.
async function pausedAndResumed(work, page, base, { url, changeEtag }) {
  const folder = fs.mkdtempSync(path.join(out, 'pause-'));
  const target = path.join(folder, 'out.bin');
  const first = bodyOf(4 * kMiB, 1);
  const second = bodyOf(4 * kMiB, 99);
  const resource = { body: first, etag: '"v1"', delay: 10 };
  resources.set(url, resource);
  const requested = nextDownload(work, (event, item) => item.chooseTargetPath(target));
  page.downloadURL(`${base}${url}`);
  const { item } = await requested;
  let pausedAt = -1;
  const paused = new Promise((resolve) => {
    const { finished } = follow(item, () => {
      if (pausedAt < 0 && item.receivedBytes() >= kMiB) {
        item.suspend();
        pausedAt = item.receivedBytes();
        resolve({ finished });
      }
    });
  });
  const { finished } = await paused;
  check.expect(item.isSuspended() && item.phase() === 'progressing' && item.isResumable() && !item.isFinished(),
               `paused: ${item.isSuspended()} ${item.phase()} ${item.isResumable()}`);
  await sleep(300);
  check.expect(item.receivedBytes() === pausedAt, `the count moved while paused: ${pausedAt} -> ${item.receivedBytes()}`);
  check.expect(!fs.existsSync(target), 'no final file while paused');
  if (changeEtag) Object.assign(resource, { body: second, etag: '"v2"' });
  const before = seen.length;
  item.proceed();
  check.expect(await finished === 'completed', 'the resumed download completes');
  const resumed = seen.slice(before).find((request) => request.url === url);
  check.expect(resumed && resumed.range === `bytes=${pausedAt}-` && resumed.ifRange === '"v1"',
               `the resume asked for: ${JSON.stringify(resumed)} (paused at ${pausedAt})`);
  const written = fs.readFileSync(target);
  check.expect(sha256(written) === sha256(changeEtag ? second : first),
               changeEtag ? 'a changed ETag: the file is the new body, not a mix' : 'the resumed file is the body');
}

async function droppedAndResumed(work, page, base) {
  const folder = fs.mkdtempSync(path.join(out, 'drop-'));
  const target = path.join(folder, 'out.bin');
  const body = bodyOf(4 * kMiB, 3);
  resources.set('/dropped.bin', { body, etag: '"v1"', delay: 0, dropAfter: kMiB });
  const requested = nextDownload(work, (event, item) => item.chooseTargetPath(target));
  page.downloadURL(`${base}/dropped.bin`);
  const { item } = await requested;
  let onInterrupted;
  const interrupted = new Promise((resolve) => { onInterrupted = resolve; });
  const { finished } = follow(item, (state) => {
    if (state === 'interrupted') onInterrupted();
  });
  await interrupted;
  check.expect(item.isResumable() && !item.isFinished() && !fs.existsSync(target),
               `interrupted: resumable ${item.isResumable()}, finished ${item.isFinished()}`);
  check.expect(item.receivedBytes() === kMiB, `received before the drop: ${item.receivedBytes()}`);
  const before = seen.length;
  item.proceed();
  check.expect(await finished === 'completed', 'the interrupted download completes once resumed');
  const resumed = seen.slice(before).find((request) => request.url === '/dropped.bin');
  check.expect(resumed && resumed.range === `bytes=${kMiB}-`, `resumed from: ${JSON.stringify(resumed)}`);
  check.expect(sha256(fs.readFileSync(target)) === sha256(body), 'the file holds the whole body');
}

async function endsWithoutAFile(work, page, base) {
  // Cancelled: what was at the target stays, no temporary file is left.
  const folder = fs.mkdtempSync(path.join(out, 'cancel-'));
  const target = path.join(folder, 'out.bin');
  fs.writeFileSync(target, 'keep me');
  resources.set('/slow.bin', { body: bodyOf(4 * kMiB, 5), etag: '"v1"', delay: 20 });
  let requested = nextDownload(work, (event, item) => item.chooseTargetPath(target));
  page.downloadURL(`${base}/slow.bin`);
  let { item } = await requested;
  const { finished } = follow(item, () => {
    if (item.receivedBytes() > 0) item.abort();
  });
  check.expect(await finished === 'cancelled', 'an aborted download is cancelled');
  await sleep(100);
  check.expect(fs.readFileSync(target, 'utf8') === 'keep me', 'the older file at the target stays');
  check.expect(JSON.stringify(listing(folder)) === '["out.bin"]', `no temporary file left: ${listing(folder)}`);

  // Prevented: no dialog, no file, the item gone.
  const dialogs = testControls.fileDialogsShown().length;
  requested = nextDownload(work, (event) => event.preventDefault());
  page.downloadURL(`${base}/slow.bin`);
  ({ item } = await requested);
  await sleep(100);
  let thrown = null;
  try {
    item.phase();
  } catch (error) {
    thrown = error;
  }
  check.expect(thrown && thrown.message === 'The download has been destroyed', `phase() after removal: ${thrown}`);
  check.expect(item.chosenTargetPath() === '', 'chosenTargetPath still answers');
  check.expect(testControls.fileDialogsShown().length === dialogs, 'no dialog for a prevented download');
  check.expect(JSON.stringify(listing(folder)) === '["out.bin"]', 'no file for a prevented download');

  // A target in a missing folder: interrupted for good, nothing under the final name.
  const missing = path.join(folder, 'missing', 'out.bin');
  requested = nextDownload(work, (event, item) => item.chooseTargetPath(missing));
  page.downloadURL(`${base}/slow.bin`);
  ({ item } = await requested);
  const ending = follow(item);
  check.expect(await ending.finished === 'interrupted', 'a target that cannot be written interrupts');
  check.expect(!item.isResumable() && item.isFinished(), 'and cannot be resumed');
  check.expect(!fs.existsSync(path.join(folder, 'missing')), 'nothing under the final name');
}

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const win = check.keep(new BrowserWindow({ show: false }));
    const page = win.webContents;
    await new Promise((resolve) => {
      page.once('did-stop-loading', resolve);
      page._loadURL(`${base}/`, {});
    });
    const work = page.session;
    check.expect(work === session.sessionForPartition(''), 'the page is in the default session');
    await completes(work, page, base);
    await pausedAndResumed(work, page, base, { url: '/paused.bin', changeEtag: false });
    await pausedAndResumed(work, page, base, { url: '/changed.bin', changeEtag: true });
    await droppedAndResumed(work, page, base);
    await endsWithoutAFile(work, page, base);
    const items = testControls.downloadItemsOfPage(page);
    check.expect(items.length === 6 && items.every((entry, i) => i === 0 || entry.id > items[i - 1].id),
                 `the profile's items, oldest first: ${JSON.stringify(items.map((entry) => [entry.id, entry.state]))}`);
    server.close();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
