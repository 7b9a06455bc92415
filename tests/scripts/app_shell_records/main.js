// The shell's records of the application: taskbar identity, recent documents, the emoji panel's key presses,
// user tasks and the jump list.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('app_shell_records');

function expectTypeError(call, message) {
  try {
    call();
  } catch (error) {
    check.expect(error instanceof TypeError && error.message === message, `threw ${error} instead of "${message}"`);
    return;
  }
  check.fail(`no TypeError, expected "${message}"`);
}

app.whenReady().then(() => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'shell-records-'));
  const report = path.join(folder, 'report.txt');
  fs.writeFileSync(report, 'r');

  // Without an identity of its own the application's name is used.
  app.addRecentDocument(report);
  app.addRecentDocument(path.join(folder, 'missing.txt'));  // not an item: ignored
  check.expect(JSON.stringify(testControls.recentDocuments(app.getName())) === JSON.stringify([report]),
               `recent documents: ${testControls.recentDocuments(app.getName())}`);
  app.setAppUserModelId('Test.ShellRecords');
  check.expect(testControls.appUserModelId() === 'Test.ShellRecords', 'the identity did not reach the shell');
  app.addRecentDocument(report);
  app.clearRecentDocuments();
  check.expect(testControls.recentDocuments('Test.ShellRecords').length === 0, 'clearing left documents');

  // Windows+period is pressed and released even where there is no panel.
  check.expect(app.isEmojiPanelSupported() === false, 'the emoji panel is supported below version 12');
  app.showEmojiPanel();
  check.expect(JSON.stringify(testControls.keyboardInputs().pop()) === JSON.stringify(
      [{ key: 91, keyUp: false }, { key: 190, keyUp: false }, { key: 91, keyUp: true }, { key: 190, keyUp: true }]),
               `inputs: ${JSON.stringify(testControls.keyboardInputs())}`);
  testControls.setWindowsVersion(12);
  check.expect(app.isEmojiPanelSupported() === true, 'the emoji panel is unsupported at version 12');

  // User tasks become the list's task category.
  const task = { program: process.execPath, arguments: '--new-window', title: 'New window', description: 'Opens one' };
  check.expect(app.setUserTasks([task]) === true, 'setUserTasks answered false');
  let list = testControls.jumpList('Test.ShellRecords');
  check.expect(list.length === 1 && list[0].type === 3 && list[0].items[0].args === '--new-window' &&
               list[0].items[0].title === 'New window', `user tasks: ${JSON.stringify(list)}`);
  expectTypeError(() => app.setUserTasks([{ program: process.execPath, title: 't', iconPath: '/x.ico' }]),
                  'Argument at index 0 could not be converted from array');

  // One custom category with one task.
  const category = { name: 'Recent projects', items: [{ type: 'task', program: process.execPath, title: 'Open',
                                                         args: '--open' }] };
  check.expect(app.setJumpList([category]) === 'ok', 'setJumpList did not answer ok');
  list = testControls.jumpList('Test.ShellRecords');
  check.expect(list.length === 1 && list[0].type === 0 && list[0].name === 'Recent projects' &&
               list[0].items[0].program === process.execPath && list[0].items[0].args === '--open',
               `jump list: ${JSON.stringify(list)}`);

  // Malformed categories throw and change nothing.
  for (const bad of [[{ name: '', items: [] }], [{ items: [{ type: 'task', title: 'no program' }] }],
                     [{ name: 'x', items: [{ type: 'task', program: '/p', title: 't', iconPath: '/i.ico' }] }],
                     [{ name: 'x' }], 'not an array']) {
    expectTypeError(() => app.setJumpList(bad), 'Argument must be null or an array of categories');
  }
  check.expect(testControls.jumpList('Test.ShellRecords').length === 1, 'a refused list changed the list');

  // The editor's append failures come back by name; the categories that failed are left out.
  const results = [
    [[{ name: 'seps', items: [{ type: 'separator' }] }], 'invalidSeparatorError'],
    [[{ name: 'files', items: [{ type: 'file', path: path.join(folder, 'missing.txt') }] }],
     'customCategoryAccessDeniedError'],
    [[{ name: 'files', items: [{ type: 'file', path: report }] }, { type: 'recent' }], 'ok'],
  ];
  for (const [categories, expected] of results) {
    const answer = app.setJumpList(categories);
    check.expect(answer === expected, `${JSON.stringify(categories)} answered ${answer}, expected ${expected}`);
  }
  testControls.setJumpListFailures(false, true);
  check.expect(app.setJumpList([category]) === 'error', 'a failed commit did not answer error');
  testControls.setJumpListFailures(false, false);

  // Settings: the minimum slots and the items the user removed.
  testControls.setRemovedJumpListItems('Test.ShellRecords', [{ type: 'file', path: report },
                                                             { type: 'task', program: '/bin/app', title: 'Gone' }]);
  const settings = app.getJumpListSettings();
  check.expect(settings.minItems === 10 && settings.removedItems.length === 2 &&
               settings.removedItems[0].type === 'file' && settings.removedItems[0].path === report &&
               Object.keys(settings.removedItems[1]).join() ===
                 'type,program,args,title,iconPath,iconIndex,description,workingDirectory',
               `settings: ${JSON.stringify(settings)}`);
  testControls.setJumpListFailures(true, false);
  const fallback = app.getJumpListSettings();
  check.expect(fallback.minItems === 10 && fallback.removedItems.length === 0, `fallback: ${JSON.stringify(fallback)}`);
  testControls.setJumpListFailures(false, false);

  // The about panel: the executable's name and version, replaced key by key by the options; a key whose value
  // is not a text adds nothing.
  app.showAboutPanel();
  let box = testControls.lastMessageBox();
  check.expect(box.type === 1 && /^Kestrane\r\n[0-9.]+\r\n$/.test(box.message) && box.iconWidth === 0,
               `about panel: ${JSON.stringify(box)}`);
  app.setAboutPanelOptions({ applicationName: 'Shell Records', copyright: 'Nobody', credits: 7,
                             iconPath: '/usr/share/icons/Adwaita/48x48/mimetypes/text-x-generic.png' });
  app.showAboutPanel();
  box = testControls.lastMessageBox();
  check.expect(/^Shell Records\r\n[0-9.]+\r\nNobody\r\n$/.test(box.message) && box.iconWidth === 48,
               `about panel with options: ${JSON.stringify(box)}`);

  check.expect(app.setJumpList(null) === 'ok' && testControls.jumpList('Test.ShellRecords') === null,
               'null did not delete the list');
  fs.rmSync(folder, { recursive: true });
  check.pass();
});
