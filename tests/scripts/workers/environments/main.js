// Dedicated workers of pages in a real renderer child. With the workers preference a worker has a
// script-runtime environment of its own: it requires built-in modules, its process object has type "worker"
// and none of a frame's properties, its timers run while its page is blocked in a synchronous send, and
// terminate() or a new document ends it, also in the middle of its work, with one "exit"; its own exit or an
// exception nothing caught ends only the worker. Without the preference a worker has no runtime. Both ways,
// messages are structured clones as a port's are, carry ports, uncloneable values and bad URLs throw, a script
// that does not load is an error event, and closing a page with a live worker harms nothing.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('workers_environments');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-workers-'));
const file = (name) => path.join(folder, name);
const lines = (name) => (fs.existsSync(file(name)) ? fs.readFileSync(file(name), 'utf8').split('\n').filter(Boolean) : []);

// Resolves once `condition` holds; the test's time limit ends a wait that never does.
function waitUntil(condition) {
  return new Promise((resolve) => {
    const timer = setInterval(() => {
      if (!condition()) return;
      clearInterval(timer);
      resolve();
    }, 10);
  });
}

function openPage(options) {
  return new Promise((resolve) => {
    const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), ...options });
    const onReady = (event) => {
      if (event.sender !== page) return;
      ipcMain.removeListener('ready', onReady);
      resolve(page);
    };
    ipcMain.on('ready', onReady);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
}

function step(page, name, args = {}) {
  return new Promise((resolve) => {
    const onResult = (event, done, result) => {
      if (event.sender !== page || done !== name) return;
      ipcMain.removeListener('result', onResult);
      if (result.error) check.fail(`${name}: ${result.error}`);
      resolve(result.value);
    };
    ipcMain.on('result', onResult);
    testControls.sendToPageFrame(page.id, false, 'step', [name, args]);
  });
}

// Holds the blocked page's synchronous send until both workers' timers have ticked meanwhile.
ipcMain.on('blocked', async (event) => {
  await waitUntil(() => lines('ticks-a').length >= 3 && lines('ticks-b').length >= 3);
  event.returnValue = 'unblocked';
});

app.whenReady().then(async () => {
  const withRuntime = await openPage({ nodeIntegrationInWorker: true });
  const withoutRuntime = await openPage({ sandbox: false });

  const report = await step(withRuntime, 'report');
  check.expect(report.require === 'function' && report.type === 'worker' && report.platform === process.platform,
               `worker with the runtime: ${JSON.stringify(report)}`);
  check.expect(report.frameProperties.length === 0, `frame properties in a worker: ${report.frameProperties}`);
  const plain = await step(withoutRuntime, 'report');
  check.expect(plain.require === 'undefined' && plain.type === null, `worker without: ${JSON.stringify(plain)}`);
  for (const [name, result] of [['with the runtime', report], ['without', plain]]) {
    check.expect(result.self && result.echo.date && result.echo.map && result.echo.bytes,
                 `messages of a worker ${name}: ${JSON.stringify(result)}`);
  }

  for (const page of [withRuntime, withoutRuntime]) {
    const early = await step(page, 'earlyMessages');
    check.expect(early === '1,2,3,4,5', `messages posted at once arrived as ${early}`);
    const refusal = await step(page, 'uncloneable');
    check.expect(refusal.toWorker === refusal.toPort && refusal.toWorker.startsWith('The value could not be cloned'),
                 `a function posted to a worker: ${JSON.stringify(refusal)}`);
    const ports = await step(page, 'ports');
    check.expect(JSON.stringify(ports) ===
                 JSON.stringify(['mine', 1, "worker's port heard hello", "page's port heard hi", true]),
                 `ports with a worker's messages: ${JSON.stringify(ports)}`);
    const badUrl = await step(page, 'badUrl');
    check.expect(badUrl === 'SyntaxError', `a worker from a bad URL: ${badUrl}`);
    const missing = await step(page, 'missingScript');
    check.expect(/no-such-worker\.js did not load/.test(missing), `missing script: ${missing}`);
  }

  const size = await step(withRuntime, 'image');
  check.expect(size && size.width === 2 && size.height === 3, `an image through a worker: ${JSON.stringify(size)}`);
  check.expect((await step(withoutRuntime, 'image')) === null, 'an image in a worker without the runtime');

  const unblocked = await step(withRuntime, 'tickWhileBlocked', { files: [file('ticks-a'), file('ticks-b')] });
  check.expect(unblocked === 'unblocked', `the synchronous send answered ${unblocked}`);

  check.expect((await step(withRuntime, 'terminateBusy', { file: file('busy-exit') })) === true,
               'no worker after a terminated one');
  check.expect((await step(withoutRuntime, 'terminateBusy', {})) === true, 'no plain worker after a terminated one');
  check.expect((await step(withRuntime, 'cycles', { count: 20 })) === 20, 'start and stop cycles');
  for (const how of ['throw', 'exit']) {
    const heard = await step(withRuntime, 'endItself', { file: file(`${how}-exit`), how });
    await waitUntil(() => lines(`${how}-exit`).length > 0);
    check.expect(heard.join() === 'ending', `a worker that ended (${how}) said ${heard}`);
  }

  // A new document ends the workers of the old one, each with one "exit".
  check.expect((await step(withRuntime, 'live', { file: file('live-exit') })) === 'live', 'the live worker');
  const reloaded = new Promise((resolve) => {
    const onReady = (event) => {
      if (event.sender !== withRuntime) return;
      ipcMain.removeListener('ready', onReady);
      resolve();
    };
    ipcMain.on('ready', onReady);
  });
  withRuntime._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  await reloaded;
  await waitUntil(() => lines('live-exit').length > 0 && lines('busy-exit').length > 0);
  check.expect(lines('busy-exit').join() === 'exit', `a terminated worker's exits: ${lines('busy-exit')}`);
  check.expect(lines('throw-exit').join() === 'exit 1', `a thrown worker's exits: ${lines('throw-exit')}`);
  check.expect(lines('exit-exit').join() === 'exit 3', `an exited worker's exits: ${lines('exit-exit')}`);
  check.expect(lines('live-exit').join() === 'exit', `an old document's worker's exits: ${lines('live-exit')}`);

  // A page closed with a live worker takes its renderer with it; the next page's workers work.
  check.expect((await step(withRuntime, 'live', { file: file('closed-exit') })) === 'live', 'the second live worker');
  withRuntime.destroy();
  withoutRuntime.destroy();
  const next = await openPage({ nodeIntegrationInWorker: true });
  check.expect((await step(next, 'report')).type === 'worker', 'no worker environment in the next page');
  next.destroy();
  fs.rmSync(folder, { recursive: true, force: true });
  check.pass();
});
