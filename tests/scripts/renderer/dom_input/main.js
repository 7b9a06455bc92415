// The test controls' user clicks and types into a page in a real renderer: the page hears mousedown, focus,
// mouseup, click, input and change at the elements, trusted, in order; a check box and a radio button change
// state (a canceled click gives it back), a submit button has its form hear submit, typing fires input.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_dom_input');

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') }));
  const heard = [];
  ipcMain.on('heard', (event, text) => heard.push(text));
  const finished = new Promise((resolve) => ipcMain.on('heard', (event, text) => text.startsWith('done') && resolve()));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  for (const [action, ...args] of [['click', 'box'], ['click', 'r2'], ['click', 'kept'], ['type', 'field', 'hi'],
    ['click', 'send'], ['click', 'text'], ['click', 'done']]) {
    const done = action === 'click' ? await testControls.clickPageElement(page.id, args[0])
                                    : await testControls.typeIntoPageElement(page.id, args[0], args[1]);
    check.expect(done, `${action} ${args.join(' ')} was not delivered`);
  }
  await finished;
  check.expectSteps(heard, [
    'mousedown box true', 'focus box true', 'mouseup box true', 'click box true', 'input box true', 'change box true',
    'mousedown r2 true', 'blur box true', 'focus r2 true', 'mouseup r2 true', 'click r2 true', 'r2 during click true',
    'input r2 true', 'change r2 true',
    'mousedown kept true', 'blur r2 true', 'focus kept true', 'mouseup kept true', 'click kept true',
    'input field true',
    'mousedown send true', 'blur kept true', 'focus send true', 'mouseup send true', 'click send true',
    'submit form true', 'submit canceled, field hi',
    // A press on what takes no focus moves the focus to nothing.
    'mousedown text true', 'blur send true', 'mouseup text true', 'click text true',
    'mousedown done true', 'focus done true', 'mouseup done true', 'click done true',
    'done: box true, r1 false, r2 true, kept false; focused done',
  ]);
  check.pass();
});
