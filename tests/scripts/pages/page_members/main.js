// Page members through the executable and a real renderer: heap snapshots of the renderer, the page saved in
// each of its three formats (complete HTML with the images, scripts and style sheets its documents and style
// sheets load), the image animation policy and the default font families as the renderer holds
// them (built once for many pages), and the related pages, frames, windows and commands.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_page_members');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-page-members-'));
const rejection = (promise) => promise.then(() => null, (error) => error);

function nextEvent(page, name) {
  return new Promise((resolve) => page.once(name, (...values) => resolve(values)));
}

async function loaded(page, name) {
  const stopped = nextEvent(page, 'did-stop-loading');
  page._loadURL(fileUrl(name), {});
  await stopped;
  return page;
}

async function heapSnapshots(page) {
  const file = path.join(folder, 'page.heapsnapshot');
  await page.takeHeapSnapshot(file);
  const snapshot = JSON.parse(fs.readFileSync(file, 'utf8'));
  check.expect(snapshot.snapshot && Array.isArray(snapshot.nodes) && Array.isArray(snapshot.strings) &&
               snapshot.nodes.length > 0, 'the file is not a heap snapshot');

  const unwritable = path.join(folder, 'missing', 'page.heapsnapshot');
  const refused = await rejection(page.takeHeapSnapshot(unwritable));
  check.expect(refused && refused.message.endsWith(unwritable) &&
               refused.message.length === 52 + unwritable.length, `an unwritable path: ${refused}`);

  const unloaded = new webContents.WebContents({});
  const dead = await rejection(unloaded.takeHeapSnapshot(path.join(folder, 'none.heapsnapshot')));
  check.expect(dead && dead.message.length === 58, `a page without a live renderer: ${dead}`);
  unloaded.destroy();
}

async function saving(page) {
  const only = path.join(folder, 'only.html');
  await page.savePage(only, 'HTMLOnly');
  const html = fs.readFileSync(only, 'utf8');
  check.expect(html.startsWith('<!DOCTYPE html>') && html.includes('As changed &amp; shown') &&
               !html.includes('As loaded'), `only HTML is not the document as shown: ${html}`);

  const complete = path.join(folder, 'complete.html');
  await page.savePage(complete, 'htmlcomplete');
  const main = fs.readFileSync(complete, 'utf8');
  const inner = fs.readFileSync(path.join(folder, 'complete_files', '1.html'), 'utf8');
  check.expect(main.includes('<iframe src="complete_files/1.html">'), `the frame is not linked: ${main}`);
  check.expect(inner.includes('<p>Inner frame</p>'), `the frame's document: ${inner}`);
  // The files the documents load are saved once beside them and referred to there; one the loaders do not
  // serve keeps its reference, and so does a data URL.
  for (const [document, reference] of [[main, 'complete_files/pixel.png'], [main, 'complete_files/shown.js'],
                                       [main, 'missing.png'], [main, 'data:image/gif,x'], [inner, 'pixel.png']]) {
    check.expect(document.includes(`src="${reference}"`), `no reference to ${reference}: ${document}`);
  }
  for (const name of ['pixel.png', 'shown.js']) {
    const saved = fs.readFileSync(path.join(folder, 'complete_files', name));
    check.expect(saved.equals(fs.readFileSync(path.join(__dirname, name))), `${name} was not saved as served`);
  }
  check.expectSteps(fs.readdirSync(path.join(folder, 'complete_files')).sort(), ['1.html', 'pixel.png', 'shown.js']);
  check.expect(html.includes('<img src="pixel.png">'), `only HTML rewrote a reference: ${html}`);

  const archive = path.join(folder, 'page.mhtml');
  await page.savePage(archive, 'mhtml');
  const mhtml = fs.readFileSync(archive, 'latin1');
  check.expect(mhtml.startsWith('From: ') && /Content-Type: multipart\/related;/.test(mhtml), 'not an archive');
  for (const name of ['index.html', 'inner.html']) {
    check.expect(mhtml.includes(`Content-Location: ${fileUrl(name)}\r\n`), `no part for ${name}`);
  }

  for (const format of [' htmlonly', '', 7, undefined]) {
    const file = path.join(folder, `bad-${String(format).trim() || 'empty'}.html`);
    let thrown = null;
    try {
      page.savePage(file, format);
    } catch (error) {
      thrown = error;
    }
    check.expect(thrown instanceof TypeError && !fs.existsSync(file), `format ${JSON.stringify(format)}: ${thrown}`);
  }
  const empty = check.keep(new webContents.WebContents({}));
  const nothing = await rejection(empty.savePage(path.join(folder, 'x.html'), 'mhtml'));
  check.expect(nothing instanceof Error, 'a page without a document saved something');
}

// Style references and image candidates are saved as src and href are: each file once, the references of the
// documents and of the saved style sheets pointing at it; data: URLs and failed fetches stay as they were.
async function savingStyles() {
  const page = await loaded(check.keep(new webContents.WebContents({})), 'styled.html');
  const file = path.join(folder, 'styled.html');
  await page.savePage(file, 'htmlcomplete');
  page.destroy();
  const saved = (name) => fs.readFileSync(name ? path.join(folder, 'styled_files', name) : file, 'utf8');
  const cases = [
    // [saved file ('' the document), text it holds, what it shows]
    ['', 'url("styled_files/back_20ground.png")', 'a quoted URL with spaces around, an escaped space in its name'],
    ['', 'url("styled_files/pixel.png")', 'an unquoted URL, the function\'s name in capitals'],
    ['', "url('data:image/gif,x')", 'a data: URL kept'],
    ['', 'url(gone.png)', 'a failed fetch kept'],
    ['', 'filter: url(#shade)', 'a fragment of the document itself kept'],
    ['', 'style="background-image: url(&quot;styled_files/pixel.png&quot;)"', 'a style attribute'],
    ['', 'srcset="styled_files/pixel.png 1x, styled_files/back_20ground.png 2x, data:image/png;base64,AA== 3x, gone.png 4x"',
     'image candidates'],
    ['', '<source srcset="styled_files/pixel.png 100w">', 'a source element\'s candidates'],
    ['', '<link rel="stylesheet" href="styled_files/sheet.css">', 'the style sheet'],
    ['sheet.css', '@import url("nested.css");', 'an imported style sheet'],
    ['sheet.css', '.e { background: url("pixel.png") }', 'a file the document also loads'],
    ['sheet.css', ".f { background: url(\"deep.png\") }", 'a URL resolved against the style sheet'],
    ['sheet.css', '.g { background: url(gone.png) }', 'a failed fetch kept in a style sheet'],
    ['sheet.css', '.h { background: url(data:image/gif,y) }', 'a data: URL kept in a style sheet'],
    ['sheet.css', ".k { filter: url('#shade') }", 'a fragment kept in a style sheet'],
    ['nested.css', '.i { background: url("deep.png") }', 'a file two style sheets load'],
  ];
  for (const [name, text, what] of cases) {
    check.expect(saved(name).includes(text), `${what}: no ${text} in ${name || 'the document'}: ${saved(name)}`);
  }
  // Each file once, under one name.
  check.expectSteps(fs.readdirSync(path.join(folder, 'styled_files')).sort(),
                    ['back_20ground.png', 'deep.png', 'nested.css', 'pixel.png', 'sheet.css']);
  for (const [name, source] of [['back_20ground.png', 'back ground.png'], ['deep.png', 'images/deep.png']]) {
    check.expect(fs.readFileSync(path.join(folder, 'styled_files', name)).equals(fs.readFileSync(path.join(__dirname, source))),
                 `${name} was not saved as served`);
  }
}

async function settings(page) {
  const before = await testControls.pageRendererSettings(page);
  check.expect(before.animationPolicy === 0, `animation policy ${before.animationPolicy}`);
  const families = before.fontFamilies;
  const counts = Object.entries(families).map(([family, scripts]) => `${family} ${Object.keys(scripts).length}`);
  check.expectSteps(counts, ['cursive 7', 'fantasy 0', 'fixed 7', 'math 0', 'sansSerif 7', 'serif 7', 'standard 7']);

  page.setImageAnimationPolicy('noAnimation');
  page.setImageAnimationPolicy('NoAnimation');
  check.expect((await testControls.pageRendererSettings(page)).animationPolicy === 2, 'the policy did not reach');

  const own = await loaded(check.keep(new webContents.WebContents({ defaultFontFamily: { serif: 'Page Serif' } })),
                         'inner.html');
  const ownFamilies = (await testControls.pageRendererSettings(own)).fontFamilies;
  const expected = JSON.parse(JSON.stringify(families));
  expected.serif.Zyyy = 'Page Serif';
  check.expect(JSON.stringify(ownFamilies) === JSON.stringify(expected), `own fonts ${JSON.stringify(ownFamilies)}`);
  own.destroy();
}

// Pages one opened share its renderer; each got the defaults, built once in the process.
async function manyPages() {
  const opener = await loaded(check.keep(new webContents.WebContents({})), 'opener.html');
  const opened = [];
  const loads = [];
  opener.on('did-create-window', (event, page) => {
    opened.push(check.keep(page));
    loads.push(nextEvent(page, 'did-stop-loading'));
  });
  const said = nextEvent(opener, 'show-dialog');
  opener.sendInputEvent({ type: 'keyDown', keyCode: 'a' });
  const [, details, answer] = await said;
  answer(true, '');
  check.expect(details.messageText === 'opened 100' && opened.length === 100, `opened ${opened.length}`);
  await Promise.all(loads);
  const last = await testControls.pageRendererSettings(opened[99]);
  check.expect(Object.keys(last.fontFamilies.serif).length === 7, 'a later page lacks the defaults');
  check.expect(testControls.defaultFontFamiliesBuildCount() === 1,
               `the defaults were built ${testControls.defaultFontFamiliesBuildCount()} times`);
  check.expect(opened[0].opener && opened[0].opener.frameRoutingId === opener.mainFrame.frameRoutingId,
               'the opened page does not name its opener');
  check.expect(opener.opener === null, 'a page nobody opened has an opener');
  for (const page of opened) page.destroy();
  opener.destroy();
}

async function related(page) {
  const win = new BrowserWindow({ show: false });
  const other = check.keep(new webContents.WebContents({}));
  check.expect(other.getNativeView().equals(Buffer.alloc(8)), 'a page in no window has a native view');
  other.useWindowOf(page);
  check.expect(other.getOwnerBrowserWindow() === null, 'a page in no window lent a window');
  other.useWindowOf(win.webContents);
  check.expect(other.getOwnerBrowserWindow() === win, 'the page did not move to the window');
  check.expect(other.getNativeView().equals(win.getNativeWindowHandle()), 'the native view is not the window\'s');

  const guest = check.keep(new webContents.WebContents({ type: 'webview' }));
  check.expect(guest.hostWebContents === null && page.hostWebContents === null, 'a host before attaching');
  guest._attachToFrame(page, page.mainFrame.frameRoutingId);
  check.expect(guest.hostWebContents === page, 'the attached guest names no host');
  check.expect(page.devToolsWebContents === null, 'a page without developer tools has a front end');

  page.copyImageAt(3, 4);
  check.expect(testControls.pageEditCommands(page).includes('copyImageAt 3 4'), 'the point command did not run');
  page.focus();
  const reloaded = nextEvent(page, 'did-finish-load');
  page.reloadFrameWithFocus();
  await reloaded;
  guest.destroy();
  other.destroy();
  win.destroy();
}

app.whenReady().then(async () => {
  try {
    const page = await loaded(check.keep(new webContents.WebContents({})), 'index.html');
    await heapSnapshots(page);
    await saving(page);
    await savingStyles();
    await settings(page);
    await manyPages();
    await related(page);
    page.destroy();
    fs.rmSync(folder, { recursive: true, force: true });
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
