// A sandboxed preload: require('kestrane') gives the renderer's modules and require('fs') throws naming it; its
// process object is the sandboxed renderer's (the flag, the child's pid, an uptime counted from the process's
// creation); the frame's events come as loaded, document start, document end, then exit when the page navigates.
'use strict';

const fs = require('fs');
const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_sandboxed_preload');

// The age of a process in seconds, as the system's process table has it.
function processAge(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  const startTicks = Number(fields[19]);
  const systemUptime = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return systemUptime - startTicks / 100;
}

app.whenReady().then(async () => {
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox: true });
  const facts = await new Promise((resolve) => {
    ipcMain.once('facts', (event, values) => resolve(values));
    page._loadURL('data:text/html,<p>sandboxed', {});
  });
  check.expect(
    JSON.stringify(facts.names) === JSON.stringify(['contextBridge', 'ipcRenderer', 'webFrame', 'crashReporter', 'webUtils']),
    `modules ${JSON.stringify(facts.names)}`
  );
  check.expect(facts.events === 'function', `the emitter module gives ${facts.events}`);
  check.expect(/'fs'/.test(facts.fsError), `require('fs') threw ${facts.fsError}`);
  check.expect(facts.sandboxed === true && facts.type === 'renderer' && facts.isMainFrame === true, JSON.stringify(facts));
  check.expect(facts.pid === page.getOSProcessId(), `pid ${facts.pid}, the renderer is ${page.getOSProcessId()}`);
  check.expect(facts.argv, 'argv is not the renderer\'s command line');

  // The renderer has lived a while when the main process looks; the preload's uptime is counted from the same
  // moment, so it is at least that age (the process table counts in hundredths).
  await new Promise((resolve) => setTimeout(resolve, 300));
  const age = processAge(page.getOSProcessId());
  const uptime = await new Promise((resolve) => {
    ipcMain.once('uptime', (event, value) => resolve(value));
    testControls.sendToPageFrame(page.id, false, 'uptime?', []);
  });
  check.expect(age >= 0.3 && uptime >= age - 0.02, `uptime ${uptime}, age ${age}`);

  const events = await new Promise((resolve) => {
    ipcMain.once('events', (event, values) => resolve(values));
    page._loadURL('data:text/html,<p>next', {});
  });
  check.expectSteps(events, ['loaded', 'document-start', 'document-end', 'exit']);
  page.destroy();
  check.pass();
});
