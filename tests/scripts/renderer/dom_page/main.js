// A page builds, clears and queries its document through the DOM in a real renderer child and reports what it
// saw; then it throws a deep tree, a 20 MB innerHTML and 100,000-character selectors at the renderer, which
// answers afterwards; events travel the tree's capture and bubble phases, and the document's own arrive in order.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_dom_page');

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') }));
  const built = new Promise((resolve) => ipcMain.once('built', (event, out) => resolve(out)));
  const survived = new Promise((resolve) => ipcMain.once('survived', (event, out) => resolve(out)));
  const events = new Promise((resolve) => ipcMain.once('events', (event, out) => resolve(out)));
  page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  const out = await built;
  const expected = {
    afterClear: '0 0 true',
    count: 3,
    preloadCount: 3,
    second: 'beta',
    html: '<li class="item alpha">alpha</li><li class="item beta">beta</li><li class="item gamma">gamma</li>',
    closest: 'list',
    matches: true,
    toggled: 'false item',
    names: 'alpha,beta,gamma,delta',
    firstChild: '#text',
    parentIsDocument: true,
    sameWrapper: true,
    clone: true,
    title: 'DOM page',
    fragment: '0 #text item extra',
    dataset: 'idle now state,lastSeen true true false',
    errors: [
      "true SyntaxError 12 Failed to execute 'querySelector' on 'Document': 'li..x' is not a valid selector.",
      "true SyntaxError 12 Failed to execute 'querySelector' on 'Document': ':nth-child(n2)' is not a valid selector.",
      "true SyntaxError 12 Failed to execute 'querySelector' on 'Document': '' is not a valid selector.",
      "SyntaxError Failed to execute 'matches' on 'Element': 'a]' is not a valid selector.",
    ],
  };
  for (const [key, value] of Object.entries(expected)) {
    check.expect(JSON.stringify(out[key]) === JSON.stringify(value),
                 `${key}: expected ${JSON.stringify(value)}, seen ${JSON.stringify(out[key])}`);
  }
  const hostile = await survived;
  check.expect(hostile.deepMatch === true && hostile.deepHtml === true && hostile.deepClosest === 'BODY',
               `deep tree ${JSON.stringify(hostile)}`);
  check.expect(hostile.longSelector === 'SyntaxError', `long selector ${hostile.longSelector}`);
  check.expect(hostile.longList >= 1, `long list ${hostile.longList}`);
  check.expect(hostile.bigText === 20 * 1024 * 1024, `big innerHTML ${hostile.bigText}`);
  check.expect(hostile.deepParsed === 50000, `deep innerHTML ${hostile.deepParsed}`);
  const heard = await events;
  const expectedEvents = {
    order: [
      'window capture 1', 'document capture', 'outer capture', 'inner capture 2', 'inner bubble 2',
      'outer bubble true true', 'document bubble 7', 'window bubble false',
      // Without bubbles, only the capture phase and the target hear it.
      'window capture 1', 'document capture', 'outer capture', 'inner capture 2', 'inner bubble 2',
    ],
    listeners: [1, 'outer first', true, false, true],
    handlers: ['listener, handler 2, outer handler 3, listener, handler 2', false],
    kinds: ['a', true, false, true, 3, 1, true, 2],
    sequence: ['readystatechange interactive', 'DOMContentLoaded true', 'readystatechange complete', 'load complete'],
  };
  for (const [key, value] of Object.entries(expectedEvents)) {
    check.expect(JSON.stringify(heard[key]) === JSON.stringify(value),
                 `${key}: expected ${JSON.stringify(value)}, seen ${JSON.stringify(heard[key])}`);
  }
  check.expect(!page.isCrashed(), 'the renderer crashed');
  check.pass();
});
