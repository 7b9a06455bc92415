// The file-system pickers of a page in a window, with the home folder a fresh one: a file's handle reads at
// once and asks the application to write; a folder is read only once the application allows it, and grants what
// lies below it; a chosen path in a blocked folder (a key folder, through a link too, the home folder itself,
// the folder holding the user data) is put to the application, which allows, asks again or refuses; a picker's
// id remembers where it ended.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, session, testControls } = require('kestrane');
const check = require('../../../browser_road/support/check')('permissions_file_access');

const home = process.env.HOME;
const work = path.join(home, 'work');

async function load() {
  const win = check.keep(new BrowserWindow({ show: false }));
  const stopped = new Promise((resolve) => win.webContents.once('did-stop-loading', resolve));
  win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
  await stopped;
  return win.webContents;
}

// The page's answer to `code`, an error as its name.
const run = (page, code) => page.mainFrame.runScript(`Promise.resolve().then(() => ${code}).catch((e) => e.name)`);

async function files(ses, page, asked) {
  testControls.queueFileDialogAnswer([path.join(work, 'a.txt')]);
  const opened = await run(page, `showOpenFilePicker({id: 'docs'}).then(async ([file]) => {
      window.file = file;
      return [file.name, file.kind, await file.queryPermission(), await file.queryPermission({mode: 'readwrite'})];
    })`);
  check.expect(JSON.stringify(opened) === '["a.txt","file","granted","prompt"]', `the file: ${JSON.stringify(opened)}`);
  check.expect(asked.length === 0, 'opening a file asked the application');
  check.expect(await run(page, "file.requestPermission({mode: 'readwrite'})") === 'granted', 'writing refused');
  check.expect(asked.length === 1 && asked[0][0] === 'fileSystem', `asked ${JSON.stringify(asked)}`);
  const [, details] = asked[0];
  check.expect(details.entryPath === path.join(work, 'a.txt') && details.folder === false &&
               details.accessKind === 'edit', `the write question: ${JSON.stringify(details)}`);
  check.expect(await run(page, "file.requestPermission({mode: 'readwrite'})") === 'granted' && asked.length === 1,
               'a granted write was asked again');
}

async function folders(ses, page, asked) {
  asked.length = 0;
  testControls.queueFileDialogAnswer([work]);
  check.expect(await run(page, "showDirectoryPicker({id: 'docs'}).then((folder) => (window.folder = folder).name)") ===
               'work', 'the folder');
  check.expect(asked.length === 1 && asked[0][1].folder === true && asked[0][1].accessKind === 'view' &&
               asked[0][1].entryPath === work, `the folder's read question: ${JSON.stringify(asked)}`);
  // The folder picker with the same id started where the file picker ended.
  const shown = testControls.fileDialogsShown();
  check.expect(shown[shown.length - 1].folder === work, `the second picker started in ${shown[shown.length - 1].folder}`);
  check.expect(await run(page, "folder.getFileHandle('b.txt').then((b) => b.queryPermission())") === 'granted',
               'a file below the folder is not readable');
  check.expect(await run(page, "folder.getFileHandle('b.txt').then((b) => b.queryPermission({mode: 'readwrite'}))") ===
               'prompt', 'a file below the folder is writable before the folder is');
  check.expect(await run(page, "folder.requestPermission({mode: 'readwrite'})") === 'granted', 'the folder\'s write');
  check.expect(await run(page, "folder.getFileHandle('c.txt').then((c) => c.queryPermission({mode: 'readwrite'}))") ===
               'granted', 'a file below a writable folder is not writable');
  const lookups = await run(page, `Promise.all([folder.getFileHandle('missing'), folder.getFileHandle('..'),
      folder.getDirectoryHandle('a.txt'), folder.getDirectoryHandle('inner').then((inner) => inner.kind)]
      .map((lookup) => lookup.catch((e) => e.name)))`);
  check.expect(JSON.stringify(lookups) === '["NotFoundError","TypeError","TypeMismatchError","directory"]',
               `the folder's lookups: ${JSON.stringify(lookups)}`);

  // The application refuses the next folder (one not below a readable one).
  ses.assignPermissionRequestHandler((page, permission, reply) => reply(false));
  testControls.queueFileDialogAnswer([path.join(home, 'other')]);
  check.expect(await run(page, 'showDirectoryPicker()') === 'AbortError', 'a refused folder was handed out');
}

async function blockedPaths(ses, page) {
  ses.assignPermissionRequestHandler((page, permission, reply) => reply(true));
  const chosen = [];
  let answers = [];
  const listener = (event, details, answer) => {
    chosen.push(details);
    answer(answers.shift());
  };
  ses.on('blocked-path-chosen', listener);
  const ssh = path.join(home, '.ssh');
  answers = ['deny'];
  testControls.queueFileDialogAnswer([ssh]);
  check.expect(await run(page, 'showDirectoryPicker()') === 'AbortError', 'a denied key folder');
  check.expect(JSON.stringify(chosen[0]) === JSON.stringify({ site: 'file:///', folder: true, location: ssh }),
               `the question: ${JSON.stringify(chosen[0])}`);
  answers = ['tryAgain'];
  testControls.queueFileDialogAnswer([ssh]);
  testControls.queueFileDialogAnswer([work]);
  check.expect(await run(page, 'showDirectoryPicker().then((folder) => folder.name)') === 'work',
               'trying again did not show the dialog again');
  answers = ['allow'];
  testControls.queueFileDialogAnswer([ssh]);
  check.expect(await run(page, 'showDirectoryPicker().then((folder) => folder.name)') === '.ssh', 'an allowed folder');

  // What else is blocked, and what is not.
  const userDataParent = path.dirname(app.getPath('userData'));
  const cases = [
    [path.join(work, 'keys'), true, 'a link to the key folder'],
    [home, true, 'the home folder'],
    [userDataParent, true, 'the folder holding the user data'],
    [`${work}/inner/../../.ssh`, true, 'the key folder through ..'],
  ];
  for (const [chosenPath, blocked, what] of cases) {
    chosen.length = 0;
    answers = ['deny'];
    testControls.queueFileDialogAnswer([chosenPath]);
    const answer = await run(page, 'showDirectoryPicker().then((folder) => folder.name)');
    check.expect((answer === 'AbortError') === blocked && (chosen.length === 1) === blocked,
                 `${what}: ${answer}, ${chosen.length} questions`);
    if (blocked) check.expect(chosen[0].location === chosenPath, `${what}: the location ${chosen[0].location}`);
  }
  chosen.length = 0;
  testControls.queueFileDialogAnswer([path.join(home, 'notes.txt')]);
  check.expect(await run(page, 'showOpenFilePicker().then(([file]) => file.name)') === 'notes.txt' &&
               chosen.length === 0, 'a file in the home folder was blocked');
  // With nobody listening a blocked path is not handed out.
  ses.removeListener('blocked-path-chosen', listener);
  testControls.queueFileDialogAnswer([ssh]);
  check.expect(await run(page, 'showDirectoryPicker()') === 'AbortError', 'a key folder with nobody asked');
}

app.whenReady().then(async () => {
  const ses = session.sessionForPartition('');
  const asked = [];
  ses.assignPermissionRequestHandler((page, permission, reply, details) => {
    asked.push([permission, details]);
    reply(true);
  });
  const page = await load();
  await files(ses, page, asked);
  await folders(ses, page, asked);
  await blockedPaths(ses, page);
  testControls.queueFileDialogAnswer(null);
  check.expect(await run(page, 'showSaveFilePicker()') === 'AbortError', 'a cancelled picker');
  check.pass();
});
