// A synchronous send that the main process answers 300 ms later returns the answer. Meanwhile the main
// process's timers fire and a second page completes 50 invokes; the blocked page's timer that was due earlier
// runs only after the return, and the messages sent to it meanwhile arrive afterwards, in order.
'use strict';

const path = require('path');
const { app, webContents, ipcMain, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_sync_send');

function openPage(preload, options) {
  return new Promise((resolve) => {
    const page = new webContents.WebContents({ preload: path.join(__dirname, preload), ...options });
    const onReady = (event) => {
      if (event.sender !== page) return;
      ipcMain.removeListener('ready', onReady);
      resolve(page);
    };
    ipcMain.on('ready', onReady);
    page._loadURL('data:text/html,<p>page', {});
  });
}

ipcMain.handle('count', (event, i) => i);

app.whenReady().then(async () => {
  const counting = await openPage('counting_preload.js', { sandbox: true });
  const blocked = await openPage('blocked_preload.js', { sandbox: false });
  const steps = [];
  let ticks = 0;
  ipcMain.on('counted', (event, sum) => steps.push(`counted ${sum}`));
  ipcMain.on('slow', (event, question) => {
    const ticker = setInterval(() => ++ticks, 20);
    testControls.sendToPageFrame(counting.id, false, 'go', []);
    for (const n of [1, 2, 3]) testControls.sendToPageFrame(blocked.id, false, 'during', [n]);
    setTimeout(() => {
      clearInterval(ticker);
      steps.push(`answered after ${ticks > 0 ? 'ticks' : 'no tick'}`);
      event.returnValue = `${question} answered`;
    }, 300);
  });
  ipcMain.on('seen', (event, seen) => {
    check.expectSteps(steps, ['counted 1225', 'answered after ticks']);
    check.expect(seen[0] === 'reply question answered', `the reply came after ${JSON.stringify(seen)}`);
    check.expect(
      JSON.stringify(seen.filter((step) => step.startsWith('message'))) ===
        JSON.stringify(['message 1', 'message 2', 'message 3']),
      `messages meanwhile ${JSON.stringify(seen)}`
    );
    check.expect(seen.includes('timer'), `no timer in ${JSON.stringify(seen)}`);
    counting.destroy();
    blocked.destroy();
    check.pass();
  });
  testControls.sendToPageFrame(blocked.id, false, 'start', []);
});
