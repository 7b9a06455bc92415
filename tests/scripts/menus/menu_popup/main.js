// A menu shown as a window's popup: the system lists it with its position and source, a choice deep in it
// closes every open level innermost first, then runs the item and the done callback; a dismissal closes it
// without a command; a popup whose object the script let go stays alive until it has closed.
'use strict';

const { app, BaseWindow, CommandMenu, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('menus_menu_popup');

const steps = [];

function makeMenu(name) {
  const menu = new CommandMenu();
  menu.on('menu-opening', () => steps.push(`opening ${name}`));
  menu.on('menu-closing', () => steps.push(`closing ${name}`));
  return menu;
}

function popupTree(record) {
  const nested = makeMenu('nested');
  nested.setCommandState(21, { run: (flags, id) => steps.push(`command ${id} ${flags.triggeredByAccelerator}`) });
  nested.putCommand(0, 21, 'Deep');
  const top = makeMenu('top');
  top.setCommandState(1, { accelerator: 'Control+O', checked: true });
  top.setCommandState(2, { enabled: false });
  top.putToggle(0, 1, 'Open');
  top.putCommand(1, 2, 'Gone');
  top.putNested(2, 3, 'More', nested);
  top.putDivider(3);
  if (record) top.onMenuSignal = () => steps.push('signal top');
  return top;
}

app.whenReady().then(() => {
  const window = check.keep(new BaseWindow({ show: false }));
  const top = popupTree(true);
  top.presentIn(window, 10, 20, -1, 'mouse', () => steps.push('done'));
  check.expectSteps(steps.splice(0), ['signal top', 'opening top']);

  const [popup, ...others] = testControls.menuPopups();
  check.expect(others.length === 0, 'more than one popup');
  check.expect(popup.window === window.id && popup.x === 10 && popup.y === 20 && popup.source === 'mouse' &&
               popup.itemIndex === -1, `the popup: ${JSON.stringify(popup)}`);
  const read = popup.levels[0].map((item) => `${item.kind} ${item.label} ${item.enabled} ${item.checked} ${item.shortcut}`);
  check.expectSteps(read, ['1 Open true true Ctrl+O', '0 Gone false false ', '5 More true false ', '3  true false ']);

  // A disabled item and a separator cannot be chosen; the popup stays.
  check.expect(testControls.chooseMenuItem(window.id, [1]) === false, 'the disabled item was chosen');
  check.expect(testControls.chooseMenuItem(window.id, [3]) === false, 'the separator was chosen');
  check.expect(testControls.chooseMenuItem(window.id, [2, 0]) === true, 'the nested item was not chosen');
  check.expectSteps(steps.splice(0), ['opening nested', 'closing nested', 'closing top', 'command 21 false', 'done']);
  check.expect(testControls.menuPopups().length === 0, 'the popup is still listed');

  // A dismissal: opening, closing, done; nothing chosen.
  top.presentIn(window, 0, 0, 1, 'keyboard', () => steps.push('done'));
  testControls.openMenuLevels(window.id, [2]);
  top.dismissIn(window.id);
  check.expectSteps(steps.splice(0), ['signal top', 'opening top', 'opening nested', 'closing nested', 'closing top',
                                      'done']);
  top.dismissIn(window.id);
  check.expect(steps.length === 0, 'a second dismissal did something');

  // A popup whose object nothing else holds survives collections while open and still runs its command.
  popupTree(false).presentIn(window, 5, 5, -1, 'mouse', () => steps.push('done'));
  steps.length = 0;
  global.gc();
  global.gc();
  setTimeout(() => {
    global.gc();
    check.expect(testControls.chooseMenuItem(window.id, [2, 0]) === true, 'the dropped popup was not chosen');
    check.expectSteps(steps.splice(0), ['opening nested', 'closing nested', 'closing top', 'command 21 false',
                                        'done']);
    // A popup open when the application ends goes with it.
    popupTree(false).presentIn(window, 1, 1, -1, 'mouse', () => {});
    check.pass();
  }, 10);
});
