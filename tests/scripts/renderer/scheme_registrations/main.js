// A renderer registers, before its first page loads, what the main process's privilege switches list (pieces
// trimmed, empty ones dropped, in order), the built-in extension scheme's behaviours, the file scheme's, and the
// engine feature it needs; it also receives the main process's taskbar identity.
'use strict';

const fs = require('fs');
const { app, commandLine, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_scheme_registrations');

const kSwitches = {
  'privileged-standard': ' app , ,docs',
  'privileged-trustworthy': 'app',
  'privileged-cors': 'docs, app',
  'privileged-streaming': 'media',
  'privileged-workers': 'app',
  'privileged-fetch': 'app,docs',
  'privileged-csp-exempt': ' docs ',
  'privileged-code-cache': 'app',
};
for (const [name, value] of Object.entries(kSwitches)) commandLine.appendSwitch(name, value);
app.setAppUserModelId('Company.Schemes');

const kAllAreas = 0xFFFFFFFF;
const expected = {
  standard: [['app', 2], ['docs', 2]],
  secure: ['app'],
  corsEnabled: ['docs', 'app'],
  serviceWorkerList: ['app'],
  streaming: ['media'],
  serviceWorkers: ['app', 'file'],
  fetchApi: ['app', 'docs'],
  cspBypassing: [['engine-extension', kAllAreas], ['docs', kAllAreas]],
  codeCache: ['app'],
  bypassingSecureContextCheck: ['engine-extension', 'file'],
  extension: ['engine-extension'],
  displayIsolated: ['builtin', 'builtin-pages'],
  runtimeFeatures: ['EmbedderElementsScope'],
};

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) {
    const page = check.keep(new webContents.WebContents({ sandbox }));
    await new Promise((resolve) => {
      page.once('did-stop-loading', resolve);
      page._loadURL('data:text/html,<p>schemes</p>', {});
    });
    const { schemes } = await controls.dumpPageRenderer(page);
    for (const [key, value] of Object.entries(expected)) {
      check.expect(JSON.stringify(schemes[key]) === JSON.stringify(value),
                   `sandbox ${sandbox}, ${key}: ${JSON.stringify(schemes[key])}, expected ${JSON.stringify(value)}`);
    }
    const argv = fs.readFileSync(`/proc/${page.getOSProcessId()}/cmdline`, 'utf8').split('\0');
    check.expect(argv.includes('--app-user-model-id=Company.Schemes'), `no taskbar identity in ${argv.join(' ')}`);
    page.destroy();
  }
  check.pass();
});
