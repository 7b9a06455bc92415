// Utility children of the executable launched with the launcher's options through the test-only module: piped,
// ignored and inherited streams, an environment that replaces the inherited one, a working directory, extra
// switches, exit codes; and a port made here, sent to the child and used through its echo.
'use strict';

const fs = require('fs');
const os = require('os');
const { app, openChannel, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('service_options');

function environmentOf(pid) {
  return fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
}

function nextMessage(port) {
  return new Promise((resolve) => port.once('message', resolve));
}

async function main() {
  await app.whenReady();
  const folder = fs.realpathSync(os.tmpdir());
  // The child serves the test service only in a test build's environment, so the given one names it too.
  const child = await controls.launchTestService('Options', {
    stdout: 'pipe', stderr: 'ignore', env: { ONLY_THIS: 'yes', KESTRANE_TEST_CONTROLS: '' }, cwd: folder, switches: { 'extra-switch': 'on' },
  });
  check.expect(JSON.stringify(environmentOf(child.pid)) === '["KESTRANE_TEST_CONTROLS=","ONLY_THIS=yes"]',
               `a given environment is the whole one: ${environmentOf(child.pid)}`);
  check.expect(fs.readlinkSync(`/proc/${child.pid}/cwd`) === folder, 'the working directory');
  const commandLine = fs.readFileSync(`/proc/${child.pid}/cmdline`, 'utf8').split('\0');
  check.expect(commandLine.includes('--extra-switch=on'), `command line ${commandLine.join(' ')}`);
  check.expect(fs.readlinkSync(`/proc/${child.pid}/fd/2`) === '/dev/null', 'an ignored stream is the null device');

  // A port of a channel made here, sent to the child: what goes out on the other end comes back equal, a
  // port inside a message included.
  const { portA, portB } = openChannel();
  check.expect(controls.returnOnPortInService(child.pid, portB), 'the port went to the child');
  portA.beginDelivery();
  const echoed = nextMessage(portA);
  portA.send({ text: 'round', list: [1, 2], when: new Date(5) });
  const { data } = await echoed;
  check.expect(data.text === 'round' && data.list[1] === 2 && data.when.getTime() === 5, JSON.stringify(data));
  const inner = openChannel();
  const withPort = nextMessage(portA);
  portA.send('carrying', [inner.portB]);
  const carried = await withPort;
  check.expect(carried.data === 'carrying' && carried.transferred.length === 1, 'a port travels in a message');
  const innerEcho = nextMessage(inner.portA);
  inner.portA.beginDelivery();
  carried.transferred[0].send('through the carried port');
  check.expect((await innerEcho).data === 'through the carried port', 'the carried port is entangled');

  check.expect(controls.printInService(child.pid, 'printed by the child'), 'print');
  check.expect(controls.exitService(child.pid, 3), 'exit');
  const end = await controls.waitForServiceEnd(child.pid);
  check.expect(end.exitCode === 3, `exit code ${end.exitCode}`);
  const output = await controls.serviceOutput(child.pid);
  check.expect(output.stdout === 'printed by the child\n' && output.stderr === '', JSON.stringify(output));
  check.expect(!controls.printInService(child.pid, 'again') && !controls.exitService(child.pid, 0),
               'an ended child takes no call');

  // Inherited streams and environment, and an abort.
  const plain = await controls.launchTestService('Plain');
  check.expect(environmentOf(plain.pid).includes(`KESTRANE_TEST_CONTROLS=${process.env.KESTRANE_TEST_CONTROLS}`),
               'an empty environment map inherits this one');
  check.expect(fs.readlinkSync(`/proc/${plain.pid}/fd/1`) === fs.readlinkSync('/proc/self/fd/1'),
               'an inherited stream is this process\'s own');
  controls.exitService(plain.pid, -1);
  const aborted = await controls.waitForServiceEnd(plain.pid);
  check.expect(aborted.exitCode !== 0, `an abort ends with ${aborted.exitCode}`);
  const nothing = await controls.serviceOutput(plain.pid);
  check.expect(nothing.stdout === '' && nothing.stderr === '', `nothing piped, nothing read: ${JSON.stringify(nothing)}`);

  let thrown = '';
  try {
    controls.launchTestService('Bad', { stdout: 'file' });
  } catch (error) {
    thrown = `${error.constructor.name}: ${error.message}`;
  }
  check.expect(thrown === 'TypeError: stdout must be inherit, ignore or pipe', thrown);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
