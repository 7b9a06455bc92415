// Embedded web views through the executable: made with their embedder, they know it, show in its window,
// attach to its frame, and are drawn offscreen inside an offscreen embedder. Then a listener destroys the page
// in each event of a load, a failed load and a close, for a window page, an embedded web view and (the close)
// a page during quit: nothing is heard after the destroyed event and the page leaves the lookups.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_embedded_views');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

// What a page that never got on is doing, for the failure that says so.
function stateOf(page) {
  if (page.isPageDestroyed()) return 'destroyed';
  const pid = page.getOSProcessId();
  let alive = false;
  try {
    alive = pid > 0 && process.kill(pid, 0);
  } catch {}
  return `loading ${page.isLoading()}, waiting for the document ${page.isWaitingForResponse()}, crashed ` +
         `${page.isCrashed()}, URL ${page.getURL()}, renderer ${page.getProcessId()} (pid ${pid}, alive ${alive})`;
}

// What the page's renderer says of its frames, or that it does not answer.
async function rendererStateOf(page) {
  if (page.isPageDestroyed()) return 'none';
  const silence = new Promise((resolve) => setTimeout(() => resolve('no answer within 5 s'), 5000));
  try {
    const answer = await Promise.race([controls.dumpPageRenderer(page), silence]);
    if (typeof answer === 'string') return answer;
    const frames = (answer?.frames || []).map(({ routingId, url, readyState }) => ({ routingId, url, readyState }));
    return JSON.stringify(frames);
  } catch (error) {
    return `no dump: ${error.message}`;
  }
}

// A page that gets stuck fails the test with its state instead of leaving it to the test's time limit.
function failIfStuck(page, what) {
  const timer = setTimeout(async () => {
    const state = stateOf(page);
    check.fail(`stuck: ${what}: ${state}; its renderer: ${await rendererStateOf(page)}`);
  }, 20000);
  return () => clearTimeout(timer);
}

function load(page, url) {
  return new Promise((resolve) => {
    const done = failIfStuck(page, `loading ${url}`);
    page.once('did-stop-loading', () => {
      done();
      resolve();
    });
    page._loadURL(url, {});
  });
}

async function embedding() {
  const win = new BrowserWindow({ show: false });
  const host = win.webContents;
  await load(host, fileUrl('guest.html'));
  const guest = new webContents.WebContents({ type: 'webview', embedder: host });
  check.expect(guest.getType() === 'webview', `type ${guest.getType()}`);
  check.expect(guest.hostWebContents === host && host.hostWebContents === null, 'the embedder is not known');
  check.expect(guest.getOwnerBrowserWindow() === win, 'the guest does not show in its embedder\'s window');
  guest._attachToFrame(host, host.mainFrame.frameRoutingId);
  await load(guest, fileUrl('guest.html'));
  // The embedder's window is hidden: the guest's renderer hears so.
  const settings = (await controls.dumpPageRenderer(guest)).frames[0].frameSettings;
  check.expect(settings.embedderWindowHidden === true && settings.offscreen === false,
               `the guest's settings in a hidden window: ${JSON.stringify(settings)}`);
  guest.destroy();
  check.expect(guest.isPageDestroyed(), 'an embedded web view is not destroyed at once');
  win.destroy();

  // Inside an offscreen page a view is drawn offscreen, and its renderer hears that it is.
  const offscreenHost = new webContents.WebContents({ offscreen: true });
  const drawn = check.keep(new webContents.WebContents({ type: 'webview', embedder: offscreenHost }));
  const painted = new Promise((resolve) => drawn.once('paint', (event, rect, image) => resolve(image.getSize())));
  await load(drawn, fileUrl('guest.html'));
  const size = await painted;
  check.expect(size.width > 0 && !drawn.isOffscreen(), `the view inside an offscreen page: ${JSON.stringify(size)}`);
  const { frames } = await controls.dumpPageRenderer(drawn);
  check.expect(frames[0].frameSettings.offscreen === true, `its renderer: ${JSON.stringify(frames[0].frameSettings)}`);
  drawn.destroy();
  offscreenHost.destroy();
}

// The events of a load (A), a failed load (B) and a close (G), each with what brings it about.
const kSequences = [
  { url: fileUrl('guest.html'),
    events: ['did-start-loading', 'did-start-navigation', 'navigation-entry-committed', 'did-frame-navigate',
             'did-navigate', 'page-title-updated', 'dom-ready', 'did-frame-finish-load', 'did-finish-load',
             'did-stop-loading'] },
  { url: fileUrl('missing.html'),
    events: ['did-start-loading', 'did-start-navigation', 'did-fail-provisional-load', 'did-fail-load',
             'did-stop-loading'] },
  { url: fileUrl('guest.html'), close: true, events: ['close', 'will-destroy'] },
];
const kHeard = [...new Set(kSequences.flatMap((sequence) => sequence.events)), 'destroyed'];

// Makes a page, destroys it in `eventName` of `sequence`, and answers what was heard after its end.
function destroyIn(makePage, sequence, eventName) {
  return new Promise((resolve) => {
    const page = makePage();
    const id = page.id;
    const done = failIfStuck(page, `destroying in ${eventName} of a load of ${sequence.url}`);
    const heard = [];
    let destroyed = false;
    for (const name of kHeard) {
      page.on(name, () => {
        if (destroyed) heard.push(name);
        if (name !== 'destroyed') return;
        destroyed = true;
        done();
        setTimeout(() => resolve({ heard, found: webContents.fromId(id) !== undefined }), 50);
      });
    }
    page.once(eventName, () => page.destroy());
    if (sequence.close) {
      page.once('did-stop-loading', () => page.close());
    }
    page._loadURL(sequence.url, {});
  });
}

async function destroyInEveryEvent() {
  const host = new webContents.WebContents({});
  const kinds = {
    window: () => new webContents.WebContents({}),
    webview: () => new webContents.WebContents({ type: 'webview', embedder: host }),
  };
  for (const [kind, makePage] of Object.entries(kinds)) {
    for (const sequence of kSequences) {
      for (const eventName of sequence.events) {
        const { heard, found } = await destroyIn(makePage, sequence, eventName);
        check.expect(heard.length === 0 && !found,
                     `${kind} destroyed in ${eventName}: heard ${heard.join()} after, still found: ${found}`);
      }
    }
  }
  host.destroy();
}

// During quit a page goes at once, in the listener that destroys it.
function destroyDuringQuit(pages) {
  app.once('quit', () => {
    for (const { page, eventName, id } of pages) {
      const heard = [];
      let destroyed = false;
      for (const name of ['close', 'will-destroy', 'destroyed']) {
        page.on(name, () => {
          if (destroyed) heard.push(name);
          if (name === 'destroyed') destroyed = true;
        });
      }
      page.once(eventName, () => page.destroy());
      page.close();
      check.expect(destroyed && heard.length === 0 && webContents.fromId(id) === undefined,
                   `during quit, destroyed in ${eventName}: at once ${destroyed}, then heard ${heard.join()}`);
    }
    console.log('pages_embedded_views: ok');
  });
}

app.whenReady().then(async () => {
  try {
    await embedding();
    await destroyInEveryEvent();
    const pages = [];
    for (const eventName of ['close', 'will-destroy']) {
      const page = new webContents.WebContents({});
      await load(page, fileUrl('guest.html'));
      pages.push({ page, eventName, id: page.id });
    }
    destroyDuringQuit(pages);
    app.quit();
  } catch (error) {
    check.fail(error.stack);
  }
});
