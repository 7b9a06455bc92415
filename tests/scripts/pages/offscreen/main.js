// How pages show outside windows, through the executable: offscreen pages paint frames of their view's size
// at a frame rate within 1..240, painting stops and starts, an invalidation repaints the whole view; the
// widget follows the page's view in a window; captures count while they run and follow the display's scale;
// frame subscriptions give frames until they end.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_offscreen');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

function load(page, name) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(fileUrl(name), {});
  });
}

// Every paint event of the page, and a promise of the next one.
function paints(page) {
  const seen = [];
  let waiting = null;
  page.on('paint', (event, rect, image) => {
    seen.push({ rect, size: image.getSize(), empty: image.isEmpty() });
    if (waiting) {
      const resolve = waiting;
      waiting = null;
      resolve(seen[seen.length - 1]);
    }
  });
  seen.next = () => new Promise((resolve) => { waiting = resolve; });
  return seen;
}

// Until the renderer has answered everything asked of it before.
const rendererRoundTrip = (page) => page.mainFrame.runScript('0');

async function offscreenPaints() {
  const page = check.keep(new webContents.WebContents({ offscreen: true }));
  check.expect(page.isOffscreen() && page.getType() === 'offscreen', `type ${page.getType()}`);
  check.expect(page.isPainting() && page.getFrameRate() === 60, `painting ${page.isPainting()} at ${page.getFrameRate()}`);
  for (const [asked, kept] of [[0, 1], [-5, 1], [500, 240], [240, 240], [30, 30]]) {
    page.setFrameRate(asked);
    check.expect(page.getFrameRate() === kept, `frame rate ${asked} kept as ${page.getFrameRate()}, not ${kept}`);
  }
  const seen = paints(page);
  const first = seen.next();
  await load(page, 'index.html');
  const whole = { x: 0, y: 0, width: 800, height: 600 };
  const frame = await first;
  check.expect(same(frame.rect, whole) && same(frame.size, { width: 800, height: 600 }) && !frame.empty,
               `first frame ${JSON.stringify(frame)}`);

  page.stopPainting();
  check.expect(!page.isPainting(), 'still painting after stopPainting');
  await rendererRoundTrip(page);
  const before = seen.length;
  page.invalidate();
  await rendererRoundTrip(page);
  await new Promise((resolve) => setTimeout(resolve, 50));
  check.expect(seen.length === before, `painted while painting was off: ${JSON.stringify(seen.slice(before))}`);
  const resumed = seen.next();
  page.startPainting();
  check.expect(same((await resumed).rect, whole), 'painting again does not paint the whole view');
  const invalidated = seen.next();
  page.invalidate();
  check.expect(same((await invalidated).rect, whole), 'an invalidation does not repaint the whole view');
  page.destroy();
}

async function pagesThatAreNotOffscreen() {
  const page = check.keep(new webContents.WebContents({}));
  await load(page, 'index.html');
  page.setFrameRate(30);
  page.startPainting();
  page.invalidate();
  let painted = false;
  page.on('paint', () => { painted = true; });
  await rendererRoundTrip(page);
  check.expect(!page.isOffscreen() && !page.isPainting() && page.getFrameRate() === 0 && !painted,
               `a window page paints: ${page.isPainting()} ${page.getFrameRate()} ${painted}`);
  // No window shows the page: its widget has no size, and there is nothing to capture.
  const image = await page.capturePage();
  check.expect(image.isEmpty(), 'a page no window shows gave a picture');
  page.destroy();
}

async function offscreenWindow() {
  const win = new BrowserWindow({ show: false, width: 300, height: 200, webPreferences: { offscreen: true } });
  const page = win.webContents;
  check.expect(page.isOffscreen(), 'the offscreen window page is not offscreen');
  const seen = paints(page);
  const first = seen.next();
  await load(page, 'index.html');
  const [width, height] = win.getContentSize();
  check.expect(same((await first).size, { width, height }), `frame ${JSON.stringify(seen[0])}, view ${width}x${height}`);
  check.expect(same(controls.pageWidgetBounds(page), { x: 0, y: 0, width, height }),
               `widget ${JSON.stringify(controls.pageWidgetBounds(page))}`);
  const resized = seen.next();
  win.setContentSize(400, 250);
  check.expect(same((await resized).size, { width: 400, height: 250 }), `frame after resize ${JSON.stringify(seen[seen.length - 1])}`);
  win.destroy();
}

async function captures() {
  const win = new BrowserWindow({ show: false, width: 320, height: 240 });
  const page = win.webContents;
  await load(page, 'index.html');
  const [width, height] = win.getContentSize();
  check.expect(same(controls.pageWidgetBounds(page).width, width), 'the widget does not have the view\'s width');
  check.expect(page.isBeingCaptured() === false, 'captured before any capture');
  const capture = page.capturePage();
  check.expect(controls.pageCapturerCount(page) === 1, `capturers while capturing: ${controls.pageCapturerCount(page)}`);
  check.expect(page.isBeingCaptured() === true, 'not captured while capturing');
  const image = await capture;
  check.expect(controls.pageCapturerCount(page) === 0, `capturers after: ${controls.pageCapturerCount(page)}`);
  check.expect(page.isBeingCaptured() === false, 'still captured after the capture');
  check.expect(same(image.getSize(), { width, height }), `capture ${JSON.stringify(image.getSize())}`);
  const part = await page.capturePage({ x: 10, y: 20, width: 50, height: 40 }, { staysHidden: true });
  check.expect(same(part.getSize(), { width: 50, height: 40 }), `part ${JSON.stringify(part.getSize())}`);

  controls.setScaleOfAllDisplays(2);
  const scaled = await page.capturePage();
  controls.setScaleOfAllDisplays(1);
  const pixels = scaled.toBitmap({ scaleFactor: 2 }).length / 4;
  check.expect(same(scaled.getScaleFactors(), [2]) && pixels === 4 * width * height,
               `on a display of scale 2: ${JSON.stringify(scaled.getScaleFactors())}, ${pixels} pixels`);
  win.destroy();
}

async function frameSubscriptions() {
  const win = new BrowserWindow({ show: false, width: 300, height: 200 });
  const page = win.webContents;
  await load(page, 'index.html');
  for (const args of [[], ['not a flag', () => {}], [true]]) {
    let thrown = null;
    try {
      page.beginFrameSubscription(...args);
    } catch (error) {
      thrown = error;
    }
    check.expect(thrown instanceof TypeError, `beginFrameSubscription(${args.length} arguments): ${thrown}`);
  }
  const [width, height] = win.getContentSize();
  const frames = [];
  let waiting = null;
  const nextFrame = () => new Promise((resolve) => { waiting = resolve; });
  const first = nextFrame();
  page.beginFrameSubscription(true, (image, rect) => {
    frames.push({ size: image.getSize(), rect });
    if (waiting) waiting();
    waiting = null;
  });
  await first;
  check.expect(same(frames[0], { size: { width, height }, rect: { x: 0, y: 0, width, height } }),
               `the first frame ${JSON.stringify(frames[0])}`);
  const count = frames.length;
  const next = nextFrame();
  await load(page, 'second.html');
  await next;
  check.expect(frames.length > count, 'no frame of the next document');
  page.endFrameSubscription();
  const ended = frames.length;
  await load(page, 'index.html');
  await rendererRoundTrip(page);
  check.expect(frames.length === ended, `${frames.length - ended} frames after the end`);
  win.destroy();
}

app.whenReady().then(async () => {
  try {
    await offscreenPaints();
    await pagesThatAreNotOffscreen();
    await offscreenWindow();
    await captures();
    await frameSubscriptions();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
