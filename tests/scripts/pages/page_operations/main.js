// A page's operations: find in its document (ids one by one, the final answer counting the document's
// matches, an empty text refused without an id), zoom down to its minimum, the peer-connection port range
// and address policy, a forced end of its renderer (a crash report, then an abnormal exit with code 2),
// editing commands, saving to a path that is not absolute, the renderer's memory figures, the owner window.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');

// Renderers write their crash reports here.
const dumps = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-page-dumps-'));
process.env.KESTRANE_CRASHDUMP_DIR = dumps;

const { app, BrowserWindow, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_page_operations');

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

function nextEvent(page, name) {
  return new Promise((resolve) => page.once(name, (...values) => resolve(values)));
}

async function find(page) {
  const found = [];
  page.on('found-in-page', (event, result) => found.push(result));
  const answered = (count) => new Promise((resolve) => {
    const poll = () => (found.length >= count ? resolve() : setTimeout(poll, 5));
    poll();
  });
  check.expect(page.findInPage('apple') === 1, 'the first find is not request 1');
  const empty = thrownBy(() => page.findInPage(''));
  check.expect(empty && empty.message.length === 39, `an empty text: ${empty}`);
  check.expect(page.findInPage('apple', { matchCase: true }) === 2, 'the empty text used an id');
  check.expect(page.findInPage('kiwi') === 3, 'the third find is not request 3');
  await answered(3);
  const lines = found.map((r) => `${r.requestId} ${r.matches} ${r.activeMatchOrdinal} ${r.finalUpdate}`);
  check.expectSteps(lines, ['1 3 1 true', '2 2 1 true', '3 0 0 true']);
  check.expect(typeof found[0].selectionArea.width === 'number', 'no selection area');
  page.stopFindInPage('clearSelection');
  check.expect(thrownBy(() => page.stopFindInPage('ClearSelection')) instanceof Error, 'a name in another case');
}

function zoom(page) {
  page.setZoomFactor(0.25);
  check.expect(Math.abs(page.getZoomFactor() - 0.25) < 1e-9, `zoom factor ${page.getZoomFactor()}`);
  const low = thrownBy(() => page.setZoomFactor(0.2499));
  check.expect(low && low.message.length === 46, `a factor below the minimum: ${low}`);
  check.expect(Math.abs(page.getZoomFactor() - 0.25) < 1e-9, 'the refused factor changed the zoom');
  page.setZoomLevel(1);
  check.expect(Math.abs(page.getZoomFactor() - 1.2) < 1e-9, `level 1 is factor ${page.getZoomFactor()}`);
}

function rendererPreferences(page) {
  const cases = [
    [{ min: 0, max: 0 }, 0],
    [{ min: 0, max: 10 }, 57],
    [{ min: 100, max: 70000 }, 57],
    [{ min: 200, max: 100 }, 44],
    [{ min: 70000, max: 80 }, 44],
    ['not an object', 33],
    [{ min: 1 }, 33],
  ];
  for (const [range, length] of cases) {
    const error = thrownBy(() => page.setPeerMediaPortRange(range));
    const got = error ? error.message.length : 0;
    check.expect(got === length && (!error || error.constructor === Error),
                 `range ${JSON.stringify(range)}: ${error ? error.message : 'accepted'}`);
  }
  page.setPeerMediaPortRange({ min: 4000, max: 4010 });
  const range = page.getPeerMediaPortRange();
  check.expect(range.min === 4000 && range.max === 4010, `range ${JSON.stringify(range)}`);

  const before = testControls.rendererPreferencePushes(page);
  page.setPeerConnectionIpPolicy('default_public_interface_only');
  page.setPeerConnectionIpPolicy('default_public_interface_only');
  check.expect(testControls.rendererPreferencePushes(page) === before + 1, 'one text set twice pushed twice');
  check.expect(page.getPeerConnectionIpPolicy() === 'default_public_interface_only', 'policy text not kept');
}

function editing(page) {
  page.undo();
  page.selectAll();
  page.adjustSelection({ start: -1, endOffset: 2 });
  page.replaceMisspelling('word');
  check.expectSteps(testControls.pageEditCommands(page),
                    ['undo', 'selectAll', 'adjustSelection -1 2', 'replaceMisspelling word']);
}

async function saving(page) {
  const refused = await page.savePage('relative/page.html', 'htmlOnly').then(() => null, (error) => error);
  check.expect(refused && refused.message.length === 21, `a relative path: ${refused}`);
  check.expect(!fs.existsSync(path.join(process.cwd(), 'relative')), 'a relative save wrote something');
}

async function mediaSource(page) {
  const other = check.keep(new webContents.WebContents({}));
  check.expect(page.getMediaSourceId(other) === '' && other.getMediaSourceId(page) === '',
               'a page without a renderer gave a stream id');
  const stopped = nextEvent(other, 'did-stop-loading');
  other._loadURL(pathToFileURL(path.join(__dirname, 'fruit.html')).href, {});
  await stopped;
  const first = page.getMediaSourceId(other);
  const second = page.getMediaSourceId(other);
  check.expect(/^[A-Za-z0-9+/]{32}$/.test(first) && first !== second, `stream ids ${first} ${second}`);
  other.destroy();
}

function ownerWindow() {
  const page = new webContents.WebContents({});
  const window = new BrowserWindow({ show: false });
  check.expect(page.getOwnerBrowserWindow() === null, 'a new page has an owner window');
  page._setOwnerWindow(window);
  check.expect(page.getOwnerBrowserWindow() === window, 'the owner window is not the one given');
  page.setBackgroundThrottling(false);
  check.expect(page.getBackgroundThrottling() === false, 'the throttling flag was not kept');
  page._setOwnerWindow('not a window');
  check.expect(page.getOwnerBrowserWindow() === null, 'another value kept the owner window');
  page._setOwnerWindow(window);
  page._setOwnerWindow();
  check.expect(page.getOwnerBrowserWindow() === null, 'no argument kept the owner window');
  window.destroy();
  page.destroy();
}

async function memory(page) {
  const info = await page._getProcessMemoryInfo();
  check.expect(info.residentSet > 0 && info.private > 0 && typeof info.shared === 'number',
               `memory ${JSON.stringify(info)}`);
  const unloaded = new webContents.WebContents({});
  const refused = await unloaded._getProcessMemoryInfo().then(() => null, (error) => error);
  check.expect(refused && refused.message.length === 28, `a page without a renderer: ${refused}`);
  unloaded.destroy();
}

async function forcedEnd(page) {
  const pid = page.getOSProcessId();
  const gone = nextEvent(page, 'render-process-gone');
  page.forcefullyCrashRenderer();
  const [, details] = await gone;
  check.expect(details.reason === 'abnormal-exit' && details.exitCode === 2, `gone ${JSON.stringify(details)}`);
  check.expect(page.isCrashed(), 'the page is not crashed');
  const reports = fs.readdirSync(dumps).filter((name) => name.endsWith('.report'));
  check.expect(reports.length === 1 && reports[0].includes(`-${pid}-`), `reports ${reports}`);
}

async function run() {
  const page = check.keep(new webContents.WebContents({}));
  const stopped = nextEvent(page, 'did-stop-loading');
  page._loadURL(pathToFileURL(path.join(__dirname, 'fruit.html')).href, {});
  await stopped;
  await find(page);
  zoom(page);
  rendererPreferences(page);
  editing(page);
  await saving(page);
  await memory(page);
  await mediaSource(page);
  ownerWindow();
  await forcedEnd(page);
  page.destroy();
}

app.whenReady().then(() => run().then(() => {
  fs.rmSync(dumps, { recursive: true, force: true });
  check.pass();
}, (error) => check.fail(error.stack)));
