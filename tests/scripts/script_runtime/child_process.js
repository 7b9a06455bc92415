// Child processes: a system program, this runtime itself (which the children inherit the script-runtime
// variable from), fork() with its message channel, and exit codes and signals coming back.
'use strict';
const assert = require('assert');
const { execFile, execFileSync, fork, spawn, spawnSync } = require('child_process');

const role = process.argv[2];
if (role === 'echo-child') {
  console.log(JSON.stringify({ args: process.argv.slice(3), variable: process.env.KESTRANE_SCRIPT_RUNTIME }));
  process.exit(Number(process.argv[3] || 0));
}
if (role === 'fork-child') {
  process.on('message', (message) => {
    process.send({ doubled: message.value * 2 });
    process.disconnect();
  });
  return;
}

const step = require('./expect_steps')('child_process', [
  'system-program', 'runtime-child', 'exit-code', 'async-spawn', 'signal', 'fork',
]);

assert.strictEqual(execFileSync('/bin/sh', ['-c', 'printf "%s" "$0"', 'hello'], { encoding: 'utf8' }), 'hello',
                   'a shell child printed something else');
step('system-program');

const child = spawnSync(process.execPath, [__filename, 'echo-child', '0', 'x y'], { encoding: 'utf8' });
assert.strictEqual(child.status, 0, `the runtime as a child failed:\n${child.stderr}`);
assert.deepStrictEqual(JSON.parse(child.stdout), { args: ['0', 'x y'], variable: process.env.KESTRANE_SCRIPT_RUNTIME },
                       'the child runtime saw other arguments or no script-runtime variable');
step('runtime-child');

assert.strictEqual(spawnSync(process.execPath, [__filename, 'echo-child', '42']).status, 42,
                   'the exit code of the child runtime did not come back');
step('exit-code');

execFile(process.execPath, [__filename, 'echo-child', '0', 'async'], (error, stdout) => {
  assert.ifError(error);
  assert.deepStrictEqual(JSON.parse(stdout).args, ['0', 'async'], 'asynchronous child output');
  step('async-spawn');

  const sleeper = spawn('/bin/sleep', ['30']);
  sleeper.on('exit', (code, signal) => {
    assert.strictEqual(signal, 'SIGTERM', `the killed child reported code ${code}, signal ${signal}`);
    step('signal');

    const forked = fork(__filename, ['fork-child']);
    forked.on('message', (message) => {
      assert.deepStrictEqual(message, { doubled: 42 }, 'fork message round trip');
      step('fork');
    });
    forked.on('exit', (code) => assert.strictEqual(code, 0, `the forked child ended with ${code}`));
    forked.send({ value: 21 });
  });
  setTimeout(() => sleeper.kill('SIGTERM'), 10);
});
