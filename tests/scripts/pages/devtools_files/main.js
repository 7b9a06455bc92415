// The developer-tools front end's folders and files, served by the page: folders added (the profile's
// preference, then "fileSystemAdded"), listed in path order, removed; saves answered once written, the second
// save of a URL without asking; a failed write and bad base64 cancel; appends; and the folders of a "persist:"
// profile still there after a restart (the test runs itself a second time).
'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_devtools_files');

const restart = process.env.PAGES_DEVTOOLS_FILES_PHASE === 'restart';

function waitFor(condition, what) {
  return new Promise((resolve) => {
    const deadline = Date.now() + 10000;
    (function poll() {
      if (condition()) return resolve();
      if (Date.now() > deadline) return check.fail(`waited in vain for ${what}`);
      setTimeout(poll, 10);
    })();
  });
}

async function openFrontEnd(page) {
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const opened = new Promise((resolve) => page.once('devtools-opened', resolve));
  page.openDevTools();
  await opened;
}

function sentTo(page, name) {
  return testControls.devToolsRecord(page.id).sent.filter((call) => call.startsWith(`DevToolsAPI.${name}(`))
    .map((call) => JSON.parse(call.slice(`DevToolsAPI.${name}(`.length, -1)));
}

function request(page, method, ...args) {
  check.expect(testControls.devToolsFrontEndRequest(page.id, method, args), `request ${method}`);
}

function preferencesFile() {
  const found = [];
  (function walk(folder) {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name === 'Preferences' && path.basename(folder) === 'tools') found.push(full);
    }
  })(app.getPath('userData'));
  return found[0];
}

async function firstRun() {
  const existing = fs.existsSync(app.getPath('userData')) && preferencesFile();
  if (existing) fs.rmSync(existing);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'devtools-files-'));
  const folder = (name) => {
    const full = path.join(root, name);
    fs.mkdirSync(full, { recursive: true });
    return full;
  };
  const [zeta, alpha, mid, gone] = ['zeta', 'alpha', 'mid', 'gone'].map(folder);

  const page = check.keep(new webContents.WebContents({ partition: 'persist:tools' }));
  await openFrontEnd(page);

  page.addWorkSpace(zeta);
  const [added] = sentTo(page, 'fileSystemAdded');
  check.expect(added && added[0] === '' && added[1].fileSystemPath === zeta && added[1].type === '' &&
               added[1].fileSystemName.includes(':Isolated_') && added[1].rootURL.endsWith('/<root>/') &&
               Object.keys(added[1]).sort().join() === 'fileSystemName,fileSystemPath,rootURL,type',
               `added ${JSON.stringify(added)}`);
  page.addWorkSpace(zeta);
  check.expect(sentTo(page, 'fileSystemAdded').length === 1, 'a folder added twice was announced twice');
  let message = null;
  try { page.addWorkSpace(''); } catch (error) { message = error.message; }
  check.expect(message === 'The path is missing.', `empty path: ${message}`);

  // From the front end: the folder dialog asks (cancelled: nothing), then gives a folder.
  testControls.resetFileDialogs();
  testControls.queueFileDialogAnswer(null);
  request(page, 'addFileSystem', 'snippets');
  check.expect(sentTo(page, 'fileSystemAdded').length === 1, 'a cancelled dialog added a folder');
  testControls.queueFileDialogAnswer([alpha]);
  request(page, 'addFileSystem', 'snippets');
  const fromFrontEnd = sentTo(page, 'fileSystemAdded')[1];
  check.expect(fromFrontEnd && fromFrontEnd[1].fileSystemPath === alpha && fromFrontEnd[1].type === 'snippets',
               `from the front end ${JSON.stringify(fromFrontEnd)}`);
  check.expect(testControls.fileDialogsShown().every((dialog) => !dialog.save && dialog.options === 0x1060),
               `folder dialogs ${JSON.stringify(testControls.fileDialogsShown())}`);

  page.addWorkSpace(mid);
  page.addWorkSpace(gone);
  fs.rmdirSync(gone);
  request(page, 'requestFileSystems');
  const [[listed]] = sentTo(page, 'fileSystemsLoaded').slice(-1);
  check.expect(JSON.stringify(listed.map((entry) => entry.fileSystemPath)) === JSON.stringify([alpha, mid, zeta]),
               `listed ${JSON.stringify(listed)}`);

  page.removeWorkSpace(mid);
  request(page, 'removeFileSystem', path.join(root, 'never-added'));
  const removed = sentTo(page, 'fileSystemRemoved').map(([removedPath]) => removedPath);
  check.expect(JSON.stringify(removed) === JSON.stringify([mid, path.join(root, 'never-added')]), `removed ${removed}`);

  // Saves: the first asks, the second of the same URL writes to the same file without asking.
  const reported = () => testControls.devToolsRecord(page.id).reported;
  const target = path.join(root, 'saved.js');
  testControls.resetFileDialogs();
  testControls.queueFileDialogAnswer([target]);
  request(page, 'save', 'https://example.test/a.js', 'one', false, false);
  await waitFor(() => reported().includes(JSON.stringify(['savedURL', ['https://example.test/a.js', target]])), 'saved');
  check.expect(fs.readFileSync(target, 'utf8') === 'one', 'the first save');
  request(page, 'save', 'https://example.test/a.js', 'dHdv', false, true);
  await waitFor(() => reported().filter((call) => call.startsWith('["savedURL"')).length === 2, 'saved again');
  check.expect(fs.readFileSync(target, 'utf8') === 'two' && testControls.fileDialogsShown().length === 1,
               'the second save asked again or wrote elsewhere');
  request(page, 'append', 'https://example.test/a.js', '+3');
  request(page, 'append', 'https://example.test/never-saved.js', 'x');
  await waitFor(() => fs.readFileSync(target, 'utf8') === 'two+3', 'the append');
  check.expect(sentTo(page, 'appendedToURL').length === 1, 'an append to a URL never saved was answered');

  testControls.queueFileDialogAnswer([path.join(root, 'no-such-folder', 'x.js')]);
  request(page, 'save', 'https://example.test/b.js', 'x', false, false);
  await waitFor(() => reported().includes(JSON.stringify(['canceledSaveURL', ['https://example.test/b.js']])),
                'the failed write to be cancelled');
  testControls.queueFileDialogAnswer([path.join(root, 'bad.js')]);
  request(page, 'save', 'https://example.test/c.js', '%%%', false, true);
  await waitFor(() => reported().includes(JSON.stringify(['canceledSaveURL', ['https://example.test/c.js']])),
                'bad base64 to be cancelled');
  check.expect(!fs.existsSync(path.join(root, 'bad.js')), 'bad base64 wrote a file');
  testControls.queueFileDialogAnswer(null);
  request(page, 'save', 'https://example.test/d.js', 'x', false, false);
  check.expect(sentTo(page, 'canceledSaveURL').some(([url]) => url === 'https://example.test/d.js'), 'a cancelled save');

  // Only the built-in front end's renderer may use the folders: the managed front end got the four grants, an
  // external front end (a page from a file URL) gets the description and no grant.
  const frontEnd = webContents.getAllWebContents().find((other) => other.getType() === 'remote');
  check.expect(testControls.fileSystemPermissions(frontEnd.getProcessId(), added[1].fileSystemName) === 15,
               'the built-in front end has no grants');
  const inspected = new webContents.WebContents({ partition: 'persist:tools' });
  const external = check.keep(new webContents.WebContents({ partition: 'persist:tools' }));
  await new Promise((resolve) => {
    external.once('did-finish-load', resolve);
    external._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  check.expect(testControls.setExternalDevToolsPage(inspected.id, external.id), 'no external front end');
  inspected.openDevTools();
  const externalFolder = folder('external');
  inspected.addWorkSpace(externalFolder);
  const [externalAdded] = sentTo(inspected, 'fileSystemAdded');
  check.expect(externalAdded && externalAdded[1].fileSystemPath === externalFolder, 'the external front end heard nothing');
  check.expect(testControls.fileSystemPermissions(external.getProcessId(), externalAdded[1].fileSystemName) === 0,
               'an external front end from a file URL got grants');
  inspected.removeWorkSpace(externalFolder);
  inspected.destroy();
  external.destroy();

  // Indexing and searching an added folder (leaving out an excluded one); a folder not added is answered at once.
  fs.writeFileSync(path.join(zeta, 'a.txt'), 'a needle here');
  fs.mkdirSync(path.join(zeta, 'skip'));
  fs.writeFileSync(path.join(zeta, 'skip', 'b.txt'), 'another needle');
  request(page, 'indexPath', 7, zeta, JSON.stringify([path.join(zeta, 'skip')]));
  request(page, 'indexPath', 7, zeta, '[]');
  request(page, 'indexPath', 11, zeta, 'not json');
  request(page, 'stopIndexing', 11);
  request(page, 'indexPath', 8, root, '[]');
  check.expect(sentTo(page, 'indexingDone').some(([id, donePath]) => id === 8 && donePath === root),
               'a folder not added was indexed');
  await waitFor(() => reported().includes(JSON.stringify(['indexingDone', [7, zeta]])), 'the indexing');
  check.expect(reported().includes(JSON.stringify(['indexingTotalWorkCalculated', [7, zeta, 1]])) &&
               reported().includes(JSON.stringify(['indexingWorked', [7, zeta, 1]])), 'the indexing work');
  // One job per id; a stopped job says nothing more (a later job's answers come after anything it had sent).
  request(page, 'indexPath', 12, zeta, 'not json');
  await waitFor(() => reported().includes(JSON.stringify(['indexingDone', [12, zeta]])), 'the last indexing');
  check.expect(reported().filter((call) => call.startsWith('["indexingTotalWorkCalculated",[7,')).length === 1,
               'two jobs of one id');
  check.expect(!reported().some((call) => call.includes('[11,')), 'a stopped job went on');
  check.expect(reported().includes(JSON.stringify(['indexingTotalWorkCalculated', [12, zeta, 2]])),
               'text that is no JSON excluded something');
  request(page, 'searchInPath', 9, zeta, 'needle');
  request(page, 'searchInPath', 10, root, 'needle');
  check.expect(sentTo(page, 'searchCompleted').some(([id, , files]) => id === 10 && files.length === 0),
               'a folder not added was searched');
  const hits = [path.join(zeta, 'a.txt'), path.join(zeta, 'skip', 'b.txt')];
  await waitFor(() => reported().includes(JSON.stringify(['searchCompleted', [9, zeta, hits]])), 'the search');
  // The eye dropper: each picked colour reaches the front end while it is active.
  request(page, 'setEyeDropperActive', true);
  request(page, 'setEyeDropperActive', true);
  check.expect(testControls.pickEyeDropperColor(page.id, 1, 2, 3, 4), 'no eye dropper');
  check.expect(sentTo(page, 'eyeDropperPickedColor').length === 1 &&
               JSON.stringify(sentTo(page, 'eyeDropperPickedColor')[0]) === '[{"a":4,"b":3,"g":2,"r":1}]',
               `picked ${JSON.stringify(sentTo(page, 'eyeDropperPickedColor'))}`);
  request(page, 'setEyeDropperActive', false);
  check.expect(!testControls.pickEyeDropperColor(page.id, 1, 2, 3, 4), 'the eye dropper outlived its end');

  // The profile's preference is on disk; a second run of the application finds the folders again.
  await waitFor(() => preferencesFile() && fs.readFileSync(preferencesFile(), 'utf8').includes(alpha), 'the preference');
  const second = spawnSync(process.execPath, [__dirname], {
    env: { ...process.env, PAGES_DEVTOOLS_FILES_PHASE: 'restart', PAGES_DEVTOOLS_FILES_EXPECT: [alpha, zeta].join('\n') },
    encoding: 'utf8', timeout: 60000,
  });
  check.expect(second.status === 0, `the second run: ${second.status} ${second.stdout} ${second.stderr}`);
  fs.rmSync(root, { recursive: true, force: true });
  check.pass();
}

async function secondRun() {
  const page = check.keep(new webContents.WebContents({ partition: 'persist:tools' }));
  await openFrontEnd(page);
  request(page, 'requestFileSystems');
  const [[listed]] = sentTo(page, 'fileSystemsLoaded');
  const paths = listed.map((entry) => entry.fileSystemPath).join('\n');
  check.expect(paths === process.env.PAGES_DEVTOOLS_FILES_EXPECT, `after the restart: ${paths}`);
  check.pass();
}

(restart ? secondRun() : firstRun()).catch((error) => check.fail(error.stack));
