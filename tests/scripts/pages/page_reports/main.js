// What the engine reports about a page beyond its loading: from a real renderer the theme colour and icons its
// document declares, the input focus through its window and the developer tools' requests; the renderer's
// other reports (made by the test controls as the renderer would make them) as their events.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_page_reports');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;
const event = (page, name) => new Promise((resolve) => page.once(name, (...args) => resolve(args.slice(1))));

function load(page, name) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(fileUrl(name), {});
  });
}

// Each notice, its arguments, the event it gives and that event's arguments.
const kNotices = [
  ['target-url', ['https://example.test/next'], 'update-target-url', ['https://example.test/next']],
  ['target-url', [''], 'update-target-url', ['']],
  ['zoom', [true], 'zoom-changed', ['in']],
  ['zoom', [false], 'zoom-changed', ['out']],
  ['audible', [true], 'audio-state-changed', [{ audible: true }]],
  ['audible', [false], 'audio-state-changed', [{ audible: false }]],
  ['media', [true], 'media-started-playing', []],
  ['media', [false], 'media-paused', []],
  ['plugin-crashed', ['kestrane-pdf-viewer', 4242], 'plugin-crashed', ['PDF Viewer', '']],
  ['plugin-crashed', ['/no/such/plugin.so', 7], 'plugin-crashed', ['', '']],
];

async function reportsOfTheRenderer() {
  const page = check.keep(new webContents.WebContents({}));
  const colours = [];
  const icons = [];
  page.on('did-change-theme-color', (event, colour) => colours.push(colour));
  page.on('page-favicon-updated', (event, urls) => icons.push(urls));
  await load(page, 'index.html');
  check.expect(JSON.stringify(colours) === JSON.stringify(['#3366cc']), `theme colours ${JSON.stringify(colours)}`);
  // Sorted, each once, the stylesheet link left out.
  const expected = [[new URL('icons/a.png', fileUrl('index.html')).href, new URL('icons/b.png', fileUrl('index.html')).href]];
  check.expect(JSON.stringify(icons) === JSON.stringify(expected), `icons ${JSON.stringify(icons)}`);
  // The same colour again is no change; a document without one takes it away; it declares no icons.
  await load(page, 'index.html');
  await load(page, 'plain.html');
  check.expect(JSON.stringify(colours) === JSON.stringify(['#3366cc', null]), `theme colours ${JSON.stringify(colours)}`);
  check.expect(icons.length === 2, `icons after the plain document ${JSON.stringify(icons)}`);
  page.destroy();
}

async function reportsMadeByTheControls() {
  const page = check.keep(new webContents.WebContents({}));
  await load(page, 'plain.html');
  for (const [notice, args, name, expected] of kNotices) {
    const heard = event(page, name);
    check.expect(testControls.notifyPage(page, notice, ...args), `notice ${notice} refused`);
    const got = await heard;
    check.expect(JSON.stringify(got) === JSON.stringify(expected),
                 `${notice} ${JSON.stringify(args)} gave ${name} ${JSON.stringify(got)}`);
  }
  const menu = event(page, 'context-menu');
  check.expect(testControls.notifyPage(page, 'context-menu', 12, 34, 'https://example.test/link'), 'menu refused');
  const [params] = await menu;
  check.expect(params.x === 12 && params.y === 34 && params.linkURL === 'https://example.test/link' &&
                   params.pageURL === fileUrl('plain.html') && params.frame === page.mainFrame,
               `context-menu ${JSON.stringify(params)}`);
  check.expect(!testControls.notifyPage(page, 'no-such-notice'), 'an unknown notice was taken');
  page.destroy();
}

async function focusThroughTheWindow() {
  const win = new BrowserWindow({ show: false });
  const page = win.webContents;
  await load(page, 'plain.html');
  const seen = [];
  page.on('focus', () => seen.push('focus'));
  page.on('blur', () => seen.push('blur'));
  win.focusOnWebView();
  win.blurWebView();
  check.expect(JSON.stringify(seen) === JSON.stringify(['focus', 'blur']), `focus events ${JSON.stringify(seen)}`);
  win.destroy();
}

async function preferredSizeBeforeTheLoadsEnd() {
  for (const enabled of [false, true]) {
    const page = check.keep(new webContents.WebContents({ enablePreferredSizeMode: enabled }));
    let requests = null;
    page.once('did-stop-loading', () => { requests = testControls.preferredSizeModeRequests(page); });
    await load(page, 'plain.html');
    check.expect(requests === (enabled ? 1 : 0), `preferred size ${enabled}: ${requests} requests`);
    page.destroy();
  }
}

async function devToolsRequests() {
  const page = check.keep(new webContents.WebContents({}));
  await load(page, 'plain.html');
  const opened = event(page, 'devtools-opened');
  page.openDevTools({ mode: 'detach', activate: false });
  await opened;
  const frontEnd = webContents.getAllWebContents().find((other) => other.getType() === 'remote');
  const reload = event(page, 'devtools-reload-page');
  await frontEnd.mainFrame.runScript('console.log(\'DevToolsHost ["reloadInspectedPage",[]]\')');
  await reload;
  const focused = event(page, 'devtools-focused');
  frontEnd.focus();
  await focused;
  check.expect(page.isDevToolsFocused(), 'the front end took the focus but the page does not know');
  page.closeDevTools();
  page.destroy();
}

app.whenReady().then(async () => {
  await reportsOfTheRenderer();
  await reportsMadeByTheControls();
  await focusThroughTheWindow();
  await preferredSizeBeforeTheLoadsEnd();
  await devToolsRequests();
  check.pass();
});
