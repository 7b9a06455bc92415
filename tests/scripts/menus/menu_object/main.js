// The menu object: items put at explicit indexes, texts kept per command id, states asked of the script
// methods on every read, accelerators only from texts that parse, indexes outside the items and nesting that
// would close a loop refused with the menu unchanged.
'use strict';

const { app, BaseWindow, CommandMenu } = require('kestrane');
const check = require('../../browser_road/support/check')('menus_menu_object');

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

function labels(menu) {
  const seen = [];
  for (let index = 0; index < menu.countEntries(); ++index) seen.push(menu.readLabel(index));
  return seen.join(' ');
}

app.whenReady().then(() => {
  const menu = new CommandMenu();
  check.expect(menu instanceof require('events').EventEmitter, 'a menu is no event emitter');
  menu.putCommand(0, 7, 'seven');
  menu.putCommand(0, 3, 'three');
  menu.putCommand(2, 5, 'five');
  check.expect(labels(menu) === 'three seven five', `labels: ${labels(menu)}`);
  check.expect(menu.locateCommand(5) === 2 && menu.locateCommand(99) === -1, 'locateCommand');
  check.expect(menu.readCommand(1) === 7, 'readCommand');

  // Texts follow the command id: a note of id 5 comes back on a new id-5 item after removeAll.
  menu.putNote(2, 'the note of five');
  menu.putRemark(0, 'a remark');
  check.expect(menu.readNote(0) === '' && menu.readRemark(0) === 'a remark', 'texts of three');
  menu.removeAll();
  check.expect(menu.countEntries() === 0, 'removeAll left items');
  menu.putToggle(0, 5, 'five again');
  check.expect(menu.readNote(0) === 'the note of five', `the note after removeAll: ${menu.readNote(0)}`);

  // Every index-taking member refuses an index outside the items with a RangeError and changes nothing.
  const single = new CommandMenu();
  single.putCommand(0, 1, 'one');
  for (const [what, call] of [
    ['readLabel(4)', () => single.readLabel(4)],
    ['readLabel(-1)', () => single.readLabel(-1)],
    ['putCommand(2)', () => single.putCommand(2, 2, 'two')],
    ['putDivider(5)', () => single.putDivider(5)],
    ['putNote(1)', () => single.putNote(1, 'x')],
    ['readEnabled(1)', () => single.readEnabled(1)],
    ['readShortcutText(3)', () => single.readShortcutText(3)],
  ]) {
    const error = thrownBy(call);
    check.expect(error instanceof RangeError, `${what}: ${error}`);
  }
  check.expect(single.countEntries() === 1 && single.readLabel(0) === 'one', 'a refused call changed the menu');

  // The states are asked every time, of the object's own methods.
  let enabledAsked = 0;
  single.queryEnabled = () => ++enabledAsked > 0;
  for (let i = 0; i < 3; ++i) single.readEnabled(0);
  check.expect(enabledAsked === 3, `queryEnabled was called ${enabledAsked} times`);
  check.expect(single.readVisible(0) === true, 'an item without state is not visible');
  single.queryVisible = undefined;
  check.expect(single.readVisible(0) === false, 'a missing queryVisible did not read false');
  single.queryChecked = () => 'yes';
  check.expect(single.readChecked(0) === false, 'a non-boolean answer read as checked');
  single.queryChecked = () => { throw new Error('thrown on purpose'); };
  process.once('uncaughtException', () => {});
  check.expect(single.readChecked(0) === false, 'a throwing queryChecked did not read false');

  // Accelerators: only texts that parse; the empty record reads as the empty text.
  const empty = single.readShortcutText(0);
  check.expect(empty === '', `the empty record's text: "${empty}"`);
  for (const answer of ['Ctrl+Nothing', 5]) {
    single.queryAccelerator = () => answer;
    check.expect(single.readShortcutText(0) === empty, `${answer} left an accelerator`);
  }
  single.queryAccelerator = () => 'Control+Shift+S';
  check.expect(single.readShortcutText(0) === 'Ctrl+Shift+S', `Control+Shift+S reads ${single.readShortcutText(0)}`);
  delete single.queryAccelerator;
  single.setCommandState(1, { accelerator: 'Alt+F4', presenterHint: true });
  check.expect(single.readShortcutText(0) === 'Alt+F4', `the table's accelerator: ${single.readShortcutText(0)}`);
  check.expect(single.readPresenterHint(0) === true, 'the presenter hint of the table');

  // presentIn converts every argument: a non-window first, a source kind that is none of the names (the
  // binding layer counts the arguments from 0).
  const window = check.keep(new BaseWindow({ show: false }));
  const presentError = thrownBy(() => single.presentIn({}, 0, 0, -1, 'mouse', () => {}));
  check.expect(presentError instanceof TypeError && /index 0 /.test(presentError.message), `presentIn({}): ${presentError}`);
  const sourceError = thrownBy(() => single.presentIn(window, 0, 0, -1, 'elbow', () => {}));
  check.expect(sourceError instanceof TypeError && /index 4 /.test(sourceError.message), `source elbow: ${sourceError}`);

  // Nesting the menu itself or an ancestor throws; the count stays.
  const top = new CommandMenu();
  const middle = new CommandMenu();
  const bottom = new CommandMenu();
  top.putNested(0, 10, 'middle', middle);
  middle.putNested(0, 20, 'bottom', bottom);
  for (const [what, call] of [
    ['itself', () => top.putNested(1, 11, 'self', top)],
    ['its parent', () => bottom.putNested(0, 30, 'up', middle)],
    ['its root', () => bottom.putNested(0, 30, 'up', top)],
  ]) {
    const error = thrownBy(call);
    check.expect(error instanceof Error && !(error instanceof TypeError), `nesting ${what}: ${error}`);
  }
  check.expect(top.countEntries() === 1 && bottom.countEntries() === 0, 'a refused nesting changed a menu');
  check.expect(thrownBy(() => top.putNested(1, 12, 'not a menu', {})) instanceof TypeError, 'nesting a non-menu');
  check.pass();
});
