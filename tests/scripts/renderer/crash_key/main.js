// A crash key a preload sets is in the report its renderer writes when it crashes, in both clients' renderers.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_crash_key');

// The renderers this process starts from now on write their reports here.
const dumps = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-renderer-dumps-'));
process.env.KESTRANE_CRASHDUMP_DIR = dumps;

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function finishedReport() {
  for (;;) {
    const name = fs.readdirSync(dumps).find((file) => file.endsWith('.report'));
    if (name) return fs.readFileSync(path.join(dumps, name), 'utf8');
    await delay(10);
  }
}

// The entries of one [section] of a report.
function section(report, name) {
  const lines = report.split('\n');
  const start = lines.indexOf(`[${name}]`);
  if (start < 0) return new Map();
  const entries = new Map();
  for (const line of lines.slice(start + 1)) {
    if (line.startsWith('[')) break;
    const split = line.indexOf('=');
    if (split > 0) entries.set(line.slice(0, split), line.slice(split + 1));
  }
  return entries;
}

// How each client's renderer is made to crash: the integrated preload ends its own process, a sandboxed one
// has no way to, so the page object forces it.
const kRenderers = [
  { sandbox: false, crash: (page) => testControls.sendToPageFrame(page.id, false, 'crash', []) },
  { sandbox: true, crash: (page) => page.forcefullyCrashRenderer() },
];

app.whenReady().then(async () => {
  for (const { sandbox, crash } of kRenderers) {
    const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox }));
    const keys = await new Promise((resolve) => {
      ipcMain.once('keyed', (event, parameters) => resolve(parameters));
      page._loadURL('data:text/html,<title>Crash key</title>', {});
    });
    check.expect(keys['preload-key'] === 'set by the preload',
                 `sandbox ${sandbox}: the renderer's keys: ${JSON.stringify(keys)}`);

    await new Promise((resolve) => {
      page.once('render-process-gone', resolve);
      crash(page);
    });
    const report = await finishedReport();
    check.expect(section(report, 'annotations').get('ptype') === 'renderer',
                 `sandbox ${sandbox}: not a renderer's report:\n${report}`);
    const crashKeys = section(report, 'crash-keys');
    check.expect(crashKeys.get('preload-key') === 'set by the preload', `sandbox ${sandbox}: the report's keys:\n${report}`);
    page.destroy();
    for (const name of fs.readdirSync(dumps)) fs.rmSync(path.join(dumps, name), { force: true });
  }
  fs.rmSync(dumps, { recursive: true, force: true });
  check.pass();
});
