// A window's menu takes the keys its page's document leaves: the item with the pressed accelerator runs once,
// with the key's modifiers, unless it is disabled, the document kept the key, or the page ignores menu
// shortcuts; items put into the menu's tree later take part, the last visited of equal accelerators winning.
// A click on the menu bar runs its item through the same steps as a popup's choice.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BaseWindow, BrowserWindow, CommandMenu, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('menus_window_menu');

const ran = [];
let onRun = () => {};

function command(menu, index, id, label, accelerator, extra = {}) {
  menu.setCommandState(id, {
    accelerator,
    run: (flags) => {
      ran.push(`${label}${flags.ctrlKey ? ' ctrl' : ''}${flags.altKey ? ' alt' : ''}`);
      onRun();
    },
    ...extra,
  });
  menu.putCommand(index, id, label);
}

function loaded(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(url, {});
  });
}

// Sends the keys, then Ctrl+S, which runs Save: once Save has run, every key before it has been handled.
function keysThenSave(page, ...keys) {
  return new Promise((resolve) => {
    onRun = () => {
      if (!ran[ran.length - 1].startsWith('Save')) return;
      onRun = () => {};
      resolve(ran.splice(0));
    };
    for (const [keyCode, modifiers] of [...keys, ['s', ['control']]]) {
      page.sendInputEvent({ type: 'keyDown', keyCode, modifiers });
    }
  });
}

async function run() {
  const win = check.keep(new BrowserWindow({ show: false }));
  const page = win.webContents;
  await loaded(page, pathToFileURL(path.join(__dirname, 'keys.html')).href);

  const file = new CommandMenu();
  command(file, 0, 1, 'Save', 'Control+S');
  command(file, 1, 2, 'Find', 'Ctrl+F', { enabled: false });
  const edit = new CommandMenu();
  command(edit, 0, 3, 'Wrap', 'Alt+W');
  const bar = new CommandMenu();
  bar.putNested(0, 100, 'File', file);
  bar.putNested(1, 101, 'Edit', edit);
  win.setMenu(bar);

  check.expectSteps(await keysThenSave(page), ['Save ctrl']);
  check.expectSteps(await keysThenSave(page, ['f', ['control']], ['w', ['alt']]), ['Save ctrl']);

  // Ctrl+N in two submenus: the one visited last (Edit's) runs.
  command(file, 2, 4, 'New in File', 'Ctrl+N');
  command(edit, 1, 5, 'New in Edit', 'Ctrl+N');
  check.expectSteps(await keysThenSave(page, ['n', ['control']]), ['New in Edit ctrl', 'Save ctrl']);

  // The menu bar: opening File, closing it and the bar's own level stays, then the item.
  const steps = [];
  for (const [menu, name] of [[bar, 'bar'], [file, 'file']]) {
    menu.on('menu-opening', () => steps.push(`opening ${name}`));
    menu.on('menu-closing', () => steps.push(`closing ${name}`));
  }
  check.expect(testControls.clickMenuBar(win, [0, 0]) === true, 'the menu bar click');
  check.expectSteps(steps.splice(0), ['opening file', 'closing file']);
  check.expectSteps(ran.splice(0), ['Save']);
  check.expect(testControls.clickMenuBar(win, [0, 1]) === false, 'the disabled Find was clicked');

  // With menu shortcuts ignored no key reaches the menu: Ctrl+S itself runs nothing.
  page.setIgnoreMenuShortcuts(true);
  // The document's alert for Q comes after it has answered for every key before it.
  const told = new Promise((resolve) => page.once('show-dialog', (event, details, answer) => {
    answer(true, '');
    resolve();
  }));
  page.sendInputEvent({ type: 'keyDown', keyCode: 's', modifiers: ['control'] });
  page.sendInputEvent({ type: 'keyDown', keyCode: 'q' });
  await told;
  check.expectSteps(ran.splice(0), []);
  page.setIgnoreMenuShortcuts(false);
  check.expectSteps(await keysThenSave(page), ['Save ctrl']);

  // A window without a page: a control's press; a menu taken away hears nothing.
  const plain = check.keep(new BaseWindow({ show: false }));
  plain.setMenu(bar);
  check.expect(testControls.pressWindowAccelerator(plain, 'Alt+W') === true, 'Alt+W in a plain window');
  check.expectSteps(ran.splice(0), ['Wrap alt']);
  plain.setMenu(null);
  check.expect(testControls.pressWindowAccelerator(plain, 'Alt+W') === false, 'a removed menu heard the key');
  check.expect((() => { try { plain.setMenu({}); } catch (e) { return e instanceof TypeError; } })(), 'setMenu({})');
}

app.whenReady().then(() => run().then(() => check.pass(), (error) => check.fail(error.stack)));
