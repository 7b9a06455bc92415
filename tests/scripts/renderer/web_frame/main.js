// The web-frame object and the web utilities of a real renderer's preload: frame traversal, the page's
// preferences, style sheets, world settings and their refusals, page-scale limits, script execution in the main
// world, the runtime's world and another isolated world (copies, missing code, throws, the callback before the
// promise), a picked file's path and the TypeError for a value that is not a file; and a heap snapshot written
// into a file the main process opened.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_web_frame');

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
    const results = await new Promise((resolve) => {
      ipcMain.once('results', (event, values) => resolve(values));
      page._loadURL('data:text/html,<title>Web frame</title><p>frame', {});
    });
    check.expect(results.length === 18, `sandbox ${sandbox}: ${results.length} results`);
    for (const [name, passed] of results) check.expect(passed === true, `sandbox ${sandbox}: ${name} ${passed}`);

    const picked = path.join(os.tmpdir(), 'picked notes.txt');
    check.expect(await testControls.pickFileInPage(page.id, page.mainFrame.frameRoutingId, 999, 'pickedFile', picked),
                 `sandbox ${sandbox}: no file picked`);
    const pickedPath = new Promise((resolve) => ipcMain.once('picked', (event, value) => resolve(value)));
    testControls.sendToPageFrame(page.id, false, 'read-picked', []);
    check.expect((await pickedPath) === picked, `sandbox ${sandbox}: the picked file's path`);

    const snapshotPath = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'snapshot-')), 'page.heapsnapshot');
    check.expect(await testControls.takePageHeapSnapshot(page.id, snapshotPath), 'no heap snapshot written');
    const snapshot = JSON.parse(fs.readFileSync(snapshotPath, 'utf8'));
    check.expect(Array.isArray(snapshot.nodes) && snapshot.snapshot.node_count > 0, 'not a heap snapshot');
    fs.rmSync(path.dirname(snapshotPath), { recursive: true });
    page.destroy();
  }
  check.pass();
});
