// Message ports through the context bridge, in both page clients: a port the preload gives the page arrives
// as a working port of the page's world (the same object when given twice) and carries messages both ways; a
// port the page gives the preload goes on from there to the main process and carries the main script's
// messages back to the page, while the page's object of the port that went sends nothing.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_port_across_bridge');

function waitForSeen(what) {
  return new Promise((resolve) => {
    ipcMain.on('seen', function onSeen(event, name, value) {
      if (name !== what) return;
      ipcMain.removeListener('seen', onSeen);
      resolve(value);
    });
  });
}

async function run(sandbox) {
  const label = `sandbox ${sandbox}`;
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
  const preloadPort = waitForSeen('preload port');
  const mainPort = waitForSeen('main port');
  const pagePort = new Promise((resolve) => ipcMain.once('page port', (event) => resolve(event.ports)));
  page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});

  const fromPreload = await preloadPort;
  check.expect(fromPreload.isPort === true && fromPreload.same === true, `${label}: ${JSON.stringify(fromPreload)}`);
  check.expect(fromPreload.data === 'the preload heard hello', `${label}: the page heard ${fromPreload.data}`);

  const ports = await pagePort;
  check.expect(Array.isArray(ports) && ports.length === 1, `${label}: the main process got ports ${ports}`);
  const received = [];
  ports[0].on('message', ({ data }) => received.push(data));
  ports[0].beginDelivery();
  ports[0].send('from main');
  const heard = await mainPort;
  check.expect(heard === 'from main', `${label}: the page's own port heard ${heard}`);
  check.expect(received.length === 0, `${label}: the object that went still sent ${JSON.stringify(received)}`);
  page.destroy();
}

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) await run(sandbox);
  check.pass();
}).catch((error) => check.fail(error.stack));
