// Ports between a page and the main process, in both page clients: a page's MessageChannel end reaches the
// main script's listener as a message port of the main process (event.ports) and carries messages both ways;
// a transfer list with an element that is no port throws the IPC module's TypeError, sends nothing and leaves
// the page's ports working; the main process posts two ports to the page's frame, which uses both; a page's
// port goes to the main process and back and still reaches its other end; closing either end tells the other.
'use strict';

const path = require('path');
const { app, webContents, ipcMain, openChannel } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_ports_with_main');

// Resolves with the value of the next 'seen' of `what`.
function waitForSeen(what) {
  return new Promise((resolve) => {
    ipcMain.on('seen', function onSeen(event, name, value) {
      if (name !== what) return;
      ipcMain.removeListener('seen', onSeen);
      resolve(value);
    });
  });
}

function nextMessage(port) {
  return new Promise((resolve) => port.once('message', ({ data, transferred }) => resolve({ data, transferred })));
}

async function run(sandbox) {
  const label = `sandbox ${sandbox}`;
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox });
  const refused = [];
  const onRefused = () => refused.push(true);
  ipcMain.on('refused', onRefused);
  const arrivals = {
    port: new Promise((resolve) => ipcMain.once('port', (event, value) => resolve({ event, value }))),
    back: new Promise((resolve) => ipcMain.once('there and back', (event) => resolve(event))),
    kept: waitForSeen('kept'),
  };
  page._loadURL('data:text/html,<p>ports', {});

  // 1. The page's port as a main-process port: both ways.
  const { event, value } = await arrivals.port;
  check.expect(JSON.stringify(value) === '{"hello":1}', `${label}: the value ${JSON.stringify(value)}`);
  check.expect(Array.isArray(event.ports) && event.ports.length === 1, `${label}: ports ${event.ports}`);
  const [pagePort] = event.ports;
  const echoed = nextMessage(pagePort);
  pagePort.beginDelivery();
  pagePort.send('from main');
  const echo = await echoed;
  check.expect(echo.data === 'echo: from main' && echo.transferred.length === 0, `${label}: ${JSON.stringify(echo)}`);
  const ordered = nextMessage(pagePort);
  pagePort.send('order?');
  const order = (await ordered).data;
  check.expect(order === (sandbox ? 'microtask' : 'tick microtask'), `${label}: the listener's ticks ran as ${order}`);

  // 2. The refused list.
  const kept = await arrivals.kept;
  check.expect(kept.refusal === 'TypeError: Transfer lists hold ports.', `${label}: refusal ${kept.refusal}`);
  check.expect(kept.data === 'still works', `${label}: the kept port gave ${kept.data}`);
  check.expect(refused.length === 0, `${label}: a refused post reached the main process`);

  // 3. Two ports to the page, each used there.
  const a = openChannel();
  const b = openChannel();
  const throughA = nextMessage(a.portA);
  const throughB = nextMessage(b.portA);
  a.portA.beginDelivery();
  b.portA.beginDelivery();
  const two = waitForSeen('two');
  page.mainFrame.postWithPorts('two', { v: 1 }, [a.portB, b.portB]);
  const twoSeen = await two;
  check.expect(twoSeen.count === 2 && twoSeen.arePorts && twoSeen.value.v === 1, `${label}: ${JSON.stringify(twoSeen)}`);
  check.expect((await throughA).data === 'through a' && (await throughB).data === 'through b',
               `${label}: the posted ports did not carry the page's messages`);

  // The page's port, back to the page: it still reaches its other end there.
  const backEvent = await arrivals.back;
  const roundTrip = waitForSeen('round trip');
  page.mainFrame.postWithPorts('back', null, backEvent.ports);
  check.expect((await roundTrip) === 'home again', `${label}: the round trip lost the port`);

  // 4. Closing either end tells the other.
  const aClosed = waitForSeen('a closed by main');
  a.portA.shutdown();
  await aClosed;
  const pagePortClosed = new Promise((resolve) => pagePort.once('port-closed', resolve));
  page.mainFrame.sendMessage(false, 'close yours', []);
  await pagePortClosed;

  ipcMain.removeListener('refused', onRefused);
  page.destroy();
}

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) await run(sandbox);
  check.pass();
}).catch((error) => check.fail(error.stack));
