// The shell module in the main process: two files of one name from two folders land in the home trash under
// two names, each with its old absolute path; a folder moves whole; a missing path rejects with its reason;
// opening a missing path answers a text; a URL opened without options is recorded with the defaults, beside
// what another process asked.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { app, shell, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('shell_trash');

const trash = path.join(process.env.XDG_DATA_HOME, 'Trash');

app.whenReady().then(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-shell-trash-'));
  const first = path.join(root, 'one', 'a.txt');
  const second = path.join(root, 'two', 'a.txt');
  const folder = path.join(root, 'folder');
  for (const file of [first, second, path.join(folder, 'inner', 'deep.txt')]) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, file);
  }
  const before = new Set(fs.existsSync(path.join(trash, 'info')) ? fs.readdirSync(path.join(trash, 'info')) : []);

  for (const item of [first, second, folder]) await shell.trashItem(item);
  for (const item of [first, second, folder]) check.expect(!fs.existsSync(item), `${item} is still there`);

  // The info files this run made, by the paths they record.
  const recorded = new Map();
  for (const name of fs.readdirSync(path.join(trash, 'info'))) {
    if (before.has(name)) continue;
    const info = fs.readFileSync(path.join(trash, 'info', name), 'utf8');
    const match = /^\[Trash Info\]\nPath=(.*)\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n$/.exec(info);
    check.expect(match, `info file ${name} reads ${JSON.stringify(info)}`);
    recorded.set(decodeURIComponent(match[1]), name.replace(/\.trashinfo$/, ''));
  }
  for (const item of [first, second]) {
    const name = recorded.get(item);
    check.expect(name && fs.readFileSync(path.join(trash, 'files', name), 'utf8') === item,
                 `${item} is not in the trash under its recorded name`);
  }
  check.expect(recorded.get(first) !== recorded.get(second), 'both files got one name');
  check.expect(fs.existsSync(path.join(trash, 'files', recorded.get(folder), 'inner', 'deep.txt')),
               'the folder did not move whole');

  const missing = path.join(root, 'missing.txt');
  await shell.trashItem(missing).then(() => check.fail('trashing a missing path resolved'),
                                      (error) => check.expect(error.message === `The path does not exist: ${missing}`,
                                                              `rejected with ${error.message}`));
  check.expect(await shell.openPath(missing) === 'Failed to open path', 'opening a missing path gave no text');
  check.expect(await shell.openPath(root) === '', 'opening a folder failed');
  // The desktop shell's record is the user's: what this process and another asked, in order (other tests may
  // ask meanwhile: only this run's targets count).
  const url = `https://example.com/${process.pid}`;
  await shell.openExternal(url);
  const showItem = `process._linkedBinding('kestrane_shell').showItemInFolder(${JSON.stringify(root)})`;
  execFileSync(process.execPath, ['-e', showItem],
               { env: { ...process.env, KESTRANE_SCRIPT_RUNTIME: '' } });
  const requests = testControls.desktopShellRequests().filter((request) => [url, root].includes(request.target));
  check.expect(JSON.stringify(requests) === JSON.stringify([
    { kind: 'openPath', target: root, activate: false, workingDirectory: '', logUsage: false },
    { kind: 'openExternal', target: url, activate: true, workingDirectory: '', logUsage: false },
    { kind: 'showItemInFolder', target: root, activate: false, workingDirectory: '', logUsage: false }]),
               `the desktop shell recorded ${JSON.stringify(requests)}`);
  fs.rmSync(root, { recursive: true, force: true });
  check.pass();
});
