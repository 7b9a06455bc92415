// The main road of a utility process: a child started from a module path (and one from inside app.pelk) with
// two arguments and its standard output piped. spawn fires; what the child logs is read from the stdout stream;
// a value goes to the child and its answer comes back; a port of a main-made channel arrives in the child's
// ports and carries a message back to its other end; the child's exit(3) gives one exit event with 3, after
// which pid reads undefined, kill() answers false and postMessage does nothing.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, utilityProcess, openChannel } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.main_road');
const { once, ask } = require('../support/child_process_helpers');

const kSupport = path.join(__dirname, '..', 'support');

function packSupportArchive() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'utility-pelk-'));
  const archive = path.join(folder, 'app.pelk');
  childProcess.execFileSync(process.execPath, [process.env.KESTRANE_TEST_PACKER, kSupport, archive], {
    env: { ...process.env, KESTRANE_SCRIPT_RUNTIME: '' },
    stdio: 'ignore',
  });
  return { folder, archive };
}

function readLine(stream) {
  return new Promise((resolve) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.slice(0, text.indexOf('\n')));
    });
  });
}

async function runRoad(modulePath) {
  const events = [];
  const child = utilityProcess.fork(modulePath, ['one', 'two'], { stdio: ['ignore', 'pipe', 'inherit'] });
  for (const name of ['stdout', 'stderr', 'spawn']) child.on(name, () => events.push(name));
  await once(child, 'spawn');
  check.expectSteps(events, ['stdout', 'spawn']);
  check.expect(child.stdout !== null && child.stderr === null, 'stdout is piped, stderr is not');
  check.expect(Number.isInteger(child.pid) && child.pid > 0, `pid ${child.pid}`);

  const line = readLine(child.stdout);
  await ask(child, { command: 'log', text: 'hello from the child' });
  check.expect((await line) === 'hello from the child', 'the child\'s console.log came through stdout');

  const described = await ask(child, { command: 'describe' });
  check.expect(described.type === 'utility', `process.type ${described.type}`);
  check.expect(JSON.stringify(described.argv.slice(1)) === '["one","two"]', `argv ${described.argv}`);
  check.expect(described.argv[0] === process.execPath, `argv[0] ${described.argv[0]}`);

  const echoed = await ask(child, { command: 'echo', value: { nested: [1, 'two', new Map([[3, 4]])] } });
  check.expect(echoed.echo.nested[2].get(3) === 4, `echo ${JSON.stringify(echoed)}`);

  const { portA, portB } = openChannel();
  const backOnPort = once(portA, 'message');
  portA.beginDelivery();
  const portAnswer = await ask(child, { command: 'answerOnPort', value: 7 }, [portB]);
  check.expect(portAnswer.portCount === 1, `ports in the child ${portAnswer.portCount}`);
  const [{ data }] = await backOnPort;
  check.expect(data.fromChild === 7, `on the port ${JSON.stringify(data)}`);

  const exits = [];
  child.on('exit', (code) => exits.push(code));
  child.postMessage({ command: 'exit', code: 3 });
  await once(child, 'exit');
  // A second report of the same end would come now.
  await new Promise((resolve) => setTimeout(resolve, 300));
  check.expect(JSON.stringify(exits) === '[3]', `exit events ${JSON.stringify(exits)}`);
  check.expect(child.pid === undefined, `pid after exit ${child.pid}`);
  check.expect(child.kill() === false, 'kill after exit');
  child.postMessage({ command: 'echo', value: 'too late' });
}

async function main() {
  await app.whenReady();
  await runRoad(path.join(kSupport, 'child.js'));
  const { folder, archive } = packSupportArchive();
  try {
    await runRoad(path.join(archive, 'child.js'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  check.pass();
}

main().catch((error) => check.fail(error.stack));
