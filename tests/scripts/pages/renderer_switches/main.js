// A real renderer's command line follows its page's web preferences: the sandbox decision and the runtime's
// worker switch.
'use strict';

const fs = require('fs');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_renderer_switches');

const cases = [
  { options: {}, present: ['--enable-sandbox'], absent: ['--no-sandbox', '--node-integration-in-worker'] },
  { options: { nodeIntegration: true }, present: ['--no-sandbox', '--no-zygote'], absent: ['--enable-sandbox'] },
  { options: { nodeIntegration: true, sandbox: true }, present: ['--enable-sandbox'], absent: ['--no-sandbox'] },
  { options: { sandbox: false }, present: ['--no-sandbox', '--no-zygote'], absent: ['--enable-sandbox'] },
  {
    options: { nodeIntegrationInWorker: true },
    present: ['--no-sandbox', '--node-integration-in-worker'],
    absent: ['--enable-sandbox'],
  },
];

app.whenReady().then(async () => {
  for (const { options, present, absent } of cases) {
    const page = new webContents.WebContents(options);
    await new Promise((resolve) => {
      page.once('did-stop-loading', resolve);
      page._loadURL('data:text/html,<p>switches', {});
    });
    const argv = fs.readFileSync(`/proc/${page.getOSProcessId()}/cmdline`, 'utf8').split('\0');
    for (const name of present) check.expect(argv.includes(name), `${JSON.stringify(options)}: no ${name} in ${argv.join(' ')}`);
    for (const name of absent) check.expect(!argv.includes(name), `${JSON.stringify(options)}: ${name} in ${argv.join(' ')}`);
    check.expect(argv.includes('--type=renderer'), 'not a renderer');
    page.destroy();
  }
  check.pass();
});
