// A download whose script chooses no path asks the save dialog: prefilled with the server's name made safe in
// the download folder (made when missing), the URL as title and the filters of the name's type; a cancelled
// dialog cancels the download, and the folder the user picks is the session's next default while another
// session keeps its download folder.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, BrowserWindow, session, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('downloads_save_dialog');

const out = process.env.DOWNLOADS_OUT;

const server = http.createServer((request, response) => {
  const name = request.url === '/evil' ? '../../evil.sh' : 'a.xyz';
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': 5,
                            'Content-Disposition': `attachment; filename="${name}"` });
  response.end('bytes');
});

function download(page, url) {
  return new Promise((resolve) => {
    page.session.once('download-requested', (event, item) => {
      check.keep(item);
      item.once('finished', (event, state) => resolve({ item, state }));
    });
    page.downloadURL(url);
  });
}

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const win = check.keep(new BrowserWindow({ show: false }));
    const page = win.webContents;
    const folder = path.join(out, 'missing-downloads');
    page.session.assignDownloadFolder(folder);

    testControls.queueFileDialogAnswer(null);
    let { state } = await download(page, `${base}/evil`);
    let shown = testControls.fileDialogsShown();
    check.expect(state === 'cancelled', `a cancelled dialog cancels: ${state}`);
    const first = shown[0];
    check.expect(shown.length === 1 && first.save && first.folder === folder && first.fileName === 'evil.sh',
                 `the dialog's default: ${JSON.stringify(first)}`);
    check.expect(first.title === `${base}/evil`, `the title: ${first.title}`);
    check.expect(JSON.stringify(first.types.map((type) => type.name)) === '["SH File","All Files"]',
                 `the filters: ${JSON.stringify(first.types)}`);
    check.expect(fs.existsSync(folder) && fs.readdirSync(folder).length === 0, 'the folder is made and empty');

    // The user picks another folder: the session's next default, not another session's.
    const picked = path.join(out, 'picked');
    fs.mkdirSync(picked);
    testControls.queueFileDialogAnswer([path.join(picked, 'a.xyz')]);
    ({ state } = await download(page, `${base}/a`));
    check.expect(state === 'completed' && fs.readFileSync(path.join(picked, 'a.xyz'), 'utf8') === 'bytes',
                 `the picked path: ${state}`);
    testControls.queueFileDialogAnswer(null);
    await download(page, `${base}/a`);
    shown = testControls.fileDialogsShown();
    check.expect(shown[2].folder === picked, `the next default is the picked folder: ${shown[2].folder}`);

    const other = check.keep(new BrowserWindow({ show: false, webPreferences: { partition: 'other' } }));
    other.webContents.session.assignDownloadFolder(folder);
    testControls.queueFileDialogAnswer(null);
    await download(other.webContents, `${base}/a`);
    shown = testControls.fileDialogsShown();
    check.expect(shown[3].folder === folder, `another session keeps its folder: ${shown[3].folder}`);
    server.close();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
