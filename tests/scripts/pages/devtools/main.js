// Developer tools of a page in a real renderer: the front end is a page of its own (remote, listed), told the
// inspected page's id before the opened event; toggling opens and closes it; inspecting an element opens it and
// the renderer agent's answer reaches the front end; workers' agents; a remote page's members do nothing.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_devtools');

function waitFor(condition, what) {
  return new Promise((resolve) => {
    const deadline = Date.now() + 10000;
    (function poll() {
      if (condition()) return resolve();
      if (Date.now() > deadline) return check.fail(`waited in vain for ${what}`);
      setTimeout(poll, 10);
    })();
  });
}

function event(page, name) {
  return new Promise((resolve) => page.once(name, resolve));
}

const frontEnds = () => webContents.getAllWebContents().filter((page) => page.getType() === 'remote');

async function main() {
  await app.whenReady();
  const page = check.keep(new webContents.WebContents({}));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const told = `DevToolsAPI.setInspectedTabId([${page.id}])`;

  let sentAtOpen = null;
  page.once('devtools-opened', () => { sentAtOpen = testControls.devToolsRecord(page.id).sent; });
  const opened = event(page, 'devtools-opened');
  page.openDevTools({ mode: 'right', title: 'Tools title' });
  await opened;
  check.expect(sentAtOpen.includes(told), `sent before the opened event: ${JSON.stringify(sentAtOpen)}`);
  check.expect(page.isDevToolsOpened() && page.isDevToolsFocused(), 'open and focused');
  check.expect(page.getDevToolsTitle() === 'Tools title', `title ${page.getDevToolsTitle()}`);
  check.expect(testControls.devToolsRecord(page.id).dockState === 'right', 'dock state');
  check.expect(frontEnds().length === 1 && frontEnds()[0].getURL().startsWith('data:text/html'),
               `front ends ${frontEnds().map((p) => p.getURL())}`);
  await waitFor(() => testControls.devToolsRecord(page.id).reported.includes(`["setInspectedTabId",[${page.id}]]`),
                'the front end to report its call');

  // A remote page (the front end itself) has no developer tools.
  const frontEnd = frontEnds()[0];
  frontEnd.openDevTools();
  frontEnd.toggleDevTools();
  frontEnd.setDevToolsTitle('ignored');
  check.expect(!frontEnd.isDevToolsOpened() && !frontEnd.isDevToolsFocused() && frontEnd.getDevToolsTitle() === '',
               'a remote page answered for developer tools');
  check.expect(frontEnd.getAllSharedWorkers().length === 0, 'a remote page lists workers');

  const closed = event(page, 'devtools-closed');
  page.toggleDevTools();
  await closed;
  check.expect(!page.isDevToolsOpened() && frontEnds().length === 0, 'toggling closed the front end');
  const reopened = event(page, 'devtools-opened');
  page.toggleDevTools();
  await reopened;
  check.expect(page.isDevToolsOpened(), 'toggling opened the front end again');
  // Two arguments: the defaults (undockable, no title).
  page.closeDevTools();
  const withDefaults = event(page, 'devtools-opened');
  page.openDevTools({ mode: 'bottom', title: 'x' }, 2);
  await withDefaults;
  const record = testControls.devToolsRecord(page.id);
  check.expect(!record.canDock && page.getDevToolsTitle() === '', `defaults ${JSON.stringify(record)}`);
  page.closeDevTools();
  check.expect(!page.isDevToolsOpened(), 'closed');

  // Inspecting with the front end closed opens it; the agent's answer about (10, 20) reaches the front end.
  const inspected = event(page, 'devtools-opened');
  page.inspectElement(10, 20);
  await inspected;
  await waitFor(() => testControls.devToolsRecord(page.id).reported.some(
    (call) => call.includes('dispatchMessage') && call.includes('DOM.inspectNodeRequested') && call.includes('H1') &&
              call.includes('Inspected heading')), 'the inspected node at the front end');

  // Workers: listed with {id, url}; an id of another type's agent does nothing; a matching one attaches.
  const shared = testControls.addDevToolsWorker('shared_worker', 'https://example.test/shared.js');
  const service = testControls.addDevToolsWorker('service_worker', 'https://example.test/service.js');
  const workers = page.getAllSharedWorkers();
  check.expect(workers.length === 1 && workers[0].id === shared && workers[0].url === 'https://example.test/shared.js',
               `workers ${JSON.stringify(workers)}`);
  page.inspectSharedWorkerById(service);
  check.expect(testControls.devToolsRecord(page.id).agentType === 'page', 'attached to an agent of another type');
  page.inspectSharedWorkerById(shared);
  check.expect(testControls.devToolsRecord(page.id).agentType === 'shared_worker', 'not attached to the worker');
  page.inspectServiceWorker();
  check.expect(testControls.devToolsRecord(page.id).agentType === 'service_worker', 'not attached to the service worker');
  testControls.removeDevToolsWorkers();

  // A page in a window docks its front end by default; a page without one cannot.
  const win = new BrowserWindow({ show: false });
  const windowPage = win.webContents;
  await new Promise((resolve) => {
    windowPage.once('did-finish-load', resolve);
    windowPage._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const windowOpened = event(windowPage, 'devtools-opened');
  windowPage.openDevTools();
  await windowOpened;
  check.expect(testControls.devToolsRecord(windowPage.id).canDock, 'a window page opened its front end undocked');
  windowPage.closeDevTools();
  win.destroy();

  // An embedded web view goes at once when destroyed: ending it from its front end's end, while its tools
  // close, leaves nothing behind.
  const guest = check.keep(new webContents.WebContents({ type: 'webview' }));
  await new Promise((resolve) => {
    guest.once('did-finish-load', resolve);
    guest._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const before = frontEnds();
  const guestOpened = event(guest, 'devtools-opened');
  guest.openDevTools();
  await guestOpened;
  check.expect(!testControls.devToolsRecord(guest.id).canDock, 'an embedded web view docks its front end');
  const guestFrontEnd = frontEnds().find((candidate) => !before.includes(candidate));
  let guestClosedHeard = false;
  guest.once('devtools-closed', () => { guestClosedHeard = true; });
  guestFrontEnd.once('destroyed', () => guest.destroy());
  guest.closeDevTools();
  check.expect(guest.isPageDestroyed() && !guestClosedHeard, `destroyed ${guest.isPageDestroyed()}, closed heard ${guestClosedHeard}`);

  // Embedded web views ended from their own opened and closed events: no later event, nothing left.
  for (const name of ['devtools-opened', 'devtools-closed']) {
    const view = check.keep(new webContents.WebContents({ type: 'webview' }));
    await new Promise((resolve) => {
      view.once('did-finish-load', resolve);
      view._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    });
    const seen = [];
    for (const heard of ['devtools-opened', 'devtools-closed', 'destroyed']) view.on(heard, () => seen.push(heard));
    view.once(name, () => view.destroy());
    const ended = event(view, 'destroyed');
    view.openDevTools();
    if (name === 'devtools-closed') {
      await event(view, 'devtools-opened');
      view.closeDevTools();
    }
    await ended;
    const expected = name === 'devtools-opened' ? ['devtools-opened', 'destroyed']
                                                : ['devtools-opened', 'devtools-closed', 'destroyed'];
    check.expectSteps(seen, expected);
  }

  const gone = event(page, 'destroyed');
  page.destroy();
  await gone;
  await waitFor(() => webContents.getAllWebContents().length === 0, 'the front ends to go with their pages');
  check.pass();
}

main().catch((error) => check.fail(error.stack));
