// A real renderer's command line follows its page's web preferences: the sandbox decision and the runtime's
// worker switch; and the eleven runtime bytes of the page's engine settings reach both its main frame and a
// sub-frame in that renderer.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_renderer_switches');

// The bytes of {}: context isolation and the frame companion on, everything else off; each case names the
// bytes it turns on besides.
const kRuntimeBytes = ['contextIsolation', 'isWebView', 'embedderWindowHidden', 'offscreen', 'scriptRuntimeInPage',
                       'scriptRuntimeInWorkers', 'scriptRuntimeInSubFrames', 'frameCompanion', 'plugins',
                       'embedderReserved', 'embeddedViewElement'];
const kDefaultBytes = ['contextIsolation', 'frameCompanion'];

const cases = [
  { options: {}, present: ['--enable-sandbox'], absent: ['--no-sandbox', '--node-integration-in-worker'], bytes: [] },
  {
    options: { nodeIntegration: true },
    present: ['--no-sandbox', '--no-zygote'],
    absent: ['--enable-sandbox'],
    bytes: ['scriptRuntimeInPage'],
  },
  {
    options: { nodeIntegration: true, sandbox: true },
    present: ['--enable-sandbox'],
    absent: ['--no-sandbox'],
    bytes: ['scriptRuntimeInPage'],
  },
  { options: { sandbox: false }, present: ['--no-sandbox', '--no-zygote'], absent: ['--enable-sandbox'], bytes: [] },
  {
    options: { nodeIntegrationInWorker: true },
    present: ['--no-sandbox', '--node-integration-in-worker'],
    absent: ['--enable-sandbox'],
    bytes: ['scriptRuntimeInWorkers'],
  },
];

async function expectRuntimeBytes(page, options, bytes) {
  const expected = Object.fromEntries(kRuntimeBytes.map((key) => [key, kDefaultBytes.includes(key) || bytes.includes(key)]));
  const { frames } = await controls.dumpPageRenderer(page);
  check.expect(frames.length === 2, `${JSON.stringify(options)}: frames ${JSON.stringify(frames.map((f) => f.url))}`);
  const sorted = (object) => JSON.stringify(Object.keys(object).sort().map((key) => [key, object[key]]));
  for (const frame of frames) {
    check.expect(sorted(frame.frameSettings) === sorted(expected),
                 `${JSON.stringify(options)}, frame ${frame.url}: ${JSON.stringify(frame.frameSettings)}, ` +
                     `expected ${JSON.stringify(expected)}`);
  }
}

app.whenReady().then(async () => {
  for (const { options, present, absent, bytes } of cases) {
    const page = check.keep(new webContents.WebContents(options));
    await new Promise((resolve) => {
      page.once('did-stop-loading', resolve);
      page._loadURL(pathToFileURL(path.join(__dirname, 'outer.html')).href, {});
    });
    await expectRuntimeBytes(page, options, bytes);
    const argv = fs.readFileSync(`/proc/${page.getOSProcessId()}/cmdline`, 'utf8').split('\0');
    for (const name of present) check.expect(argv.includes(name), `${JSON.stringify(options)}: no ${name} in ${argv.join(' ')}`);
    for (const name of absent) check.expect(!argv.includes(name), `${JSON.stringify(options)}: ${name} in ${argv.join(' ')}`);
    check.expect(argv.includes('--type=renderer'), 'not a renderer');
    page.destroy();
  }
  check.pass();
});
