// A page's history through the executable: a fragment load moves within the document (only the navigation
// start, in place, and the in-page event), history moves between one document's entries stay in it, then three
// loads and a step back, and the bounds of the history.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_history');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

// Every event a load or a move gives, so that an extra one shows.
const kEvents = ['did-start-loading', 'did-start-navigation', 'did-redirect-navigation', 'did-frame-navigate',
                 'did-navigate', 'did-navigate-in-page', 'dom-ready', 'did-frame-finish-load', 'did-finish-load',
                 'did-fail-load', 'did-fail-provisional-load', 'did-stop-loading', 'page-title-updated'];

function record(page) {
  const seen = [];
  for (const name of kEvents) page.on(name, (event, ...values) => seen.push([name, ...values].join(' ')));
  return seen;
}

function loadAndWait(page, url) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(url, {});
  });
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 50));

async function fragmentMoves(page, seen) {
  const url = fileUrl('page1.html');
  await loadAndWait(page, url);
  const pid = page.getProcessId();
  const rid = page.mainFrame.frameRoutingId;
  for (const fragment of ['#part', '#other']) {
    seen.length = 0;
    page._loadURL(url + fragment, {});
    await settle();
    check.expectSteps(seen, [
      `did-start-navigation ${url}${fragment} true true ${pid} ${rid}`,
      `did-navigate-in-page ${url}${fragment} true ${pid} ${rid}`,
    ]);
    check.expect(page.getURL() === url + fragment, `URL after the move: ${page.getURL()}`);
    const hash = await page.mainFrame.runScript('location.hash');
    check.expect(hash === fragment, `the document's hash after the move: ${hash}`);
  }
  check.expect(page.getOSProcessId() > 0 && page.getProcessId() === pid, 'the move kept the renderer');
  check.expect(page._historyLength() === 3 && page._getActiveIndex() === 2,
               `history after two moves: ${page._getActiveIndex()} of ${page._historyLength()}`);
}

// The document's own entries (its load, a pushed state, a fragment): back, forward and to an index move
// within it, with the in-page events and the entry's title, and the document with its script state stays.
async function movesWithinOneDocument() {
  const page = check.keep(new webContents.WebContents({}));
  const seen = record(page);
  const url = fileUrl('page1.html');
  await loadAndWait(page, url);
  await page.mainFrame.runScript("window.kept = 'kept'; history.pushState({}, '', 'pushed.html'); location.hash = 'part'");
  await settle();
  const pushed = fileUrl('pushed.html');
  check.expect(page._historyLength() === 3 && page.getURL() === `${pushed}#part` && page.getTitle() === 'Page 1',
               `after a pushed state and a fragment: ${page._historyLength()}, ${page.getURL()}, ${page.getTitle()}`);
  const pid = page.getProcessId();
  const rid = page.mainFrame.frameRoutingId;
  const moves = [
    { move: () => page._goBack(), index: 1, url: pushed },
    { move: () => page._goToIndex(0), index: 0, url },
    { move: () => page._goForward(), index: 1, url: pushed },
    { move: () => page._goToOffset(1), index: 2, url: `${pushed}#part` },
  ];
  for (const { move, index, url: moved } of moves) {
    seen.length = 0;
    move();
    await settle();
    check.expectSteps(seen, [
      `did-start-navigation ${moved} true true ${pid} ${rid}`,
      `did-navigate-in-page ${moved} true ${pid} ${rid}`,
      'page-title-updated Page 1 true',
    ]);
    check.expect(page._getActiveIndex() === index && page._historyLength() === 3,
                 `history after the move to ${moved}: ${page._getActiveIndex()} of ${page._historyLength()}`);
    const [kept, href] = await page.mainFrame.runScript('[window.kept, location.href]');
    check.expect(kept === 'kept' && href === moved, `the document after the move to ${moved}: ${kept}, ${href}`);
  }
  check.expect(page.getProcessId() === pid, 'the moves changed the renderer');
  page.destroy();
}

async function threeLoadsAndBack() {
  const page = check.keep(new webContents.WebContents({}));
  const seen = record(page);
  for (const name of ['page1.html', 'page2.html', 'page3.html']) await loadAndWait(page, fileUrl(name));
  check.expect(page._historyLength() === 3, `history length after three loads: ${page._historyLength()}`);
  await new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._goBack();
  });
  check.expect(page._getActiveIndex() === 1, `active index after back: ${page._getActiveIndex()}`);
  check.expect(page._historyLength() === 3, `history length after back: ${page._historyLength()}`);
  check.expect(page._canGoForward() && page._canGoBack(), 'back and forward after one step back');
  check.expect(page.getURL() === fileUrl('page2.html'), `URL after back: ${page.getURL()}`);

  seen.length = 0;
  for (const index of [-1, 3]) {
    check.expect(!page.canGoToIndex(index), `can go to ${index}`);
    page._goToIndex(index);
  }
  await settle();
  check.expectSteps(seen, []);
  check.expect(page._getActiveIndex() === 1, `active index after the refused moves: ${page._getActiveIndex()}`);
  check.expect(page._getNavigationEntryAtIndex(3) === null, 'the entry past the end is not null');
  const entry = page._getNavigationEntryAtIndex(2);
  check.expect(entry && entry.url === fileUrl('page3.html') && entry.title === 'Page 3',
               `the last entry: ${JSON.stringify(entry)}`);
  page.destroy();
}

app.whenReady().then(async () => {
  try {
    const page = check.keep(new webContents.WebContents({}));
    const seen = record(page);
    await fragmentMoves(page, seen);
    page.destroy();
    await movesWithinOneDocument();
    await threeLoadsAndBack();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
