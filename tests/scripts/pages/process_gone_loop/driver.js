// Runs the process-gone loop application (app/) and holds it to its word: every renderer it ends, by the
// page's forced crash or by a SIGKILL sent from here to the pid it names, must be reported by its
// process-gone event within 5 s; a round that does not get as far as its death within 30 s fails too (the
// application stopped). Run in script-runtime mode:
//
//   KESTRANE_SCRIPT_RUNTIME= kestrane driver.js <kestrane> <deaths of each kind>
//
// Prints the deaths' delays (median and worst, in ms) and exits with 0, or names the death that was not
// reported and exits with 1.
'use strict';

const { spawn } = require('child_process');
const path = require('path');
const readline = require('readline');

const [kestrane, countText] = process.argv.slice(2);
const count = Number(countText);
const kReportWithinMs = 5000;
const kRoundWithinMs = 30000;

const env = { ...process.env };
delete env.KESTRANE_SCRIPT_RUNTIME;
const child = spawn(kestrane, [path.join(__dirname, 'app'), String(count)], { env, stdio: ['ignore', 'pipe', 'inherit'] });

const delays = { crash: [], kill: [] };
let pending = null;

function fail(message) {
  console.error(`pages_process_gone_loop: FAILED: ${message}`);
  child.kill('SIGKILL');
  process.exit(1);
}

// What the application owes next, and by when.
let watchdog = null;
function expectWithin(ms, what) {
  clearTimeout(watchdog);
  watchdog = setTimeout(() => fail(`${what} not within ${ms / 1000} s`), ms);
}

function expectDeath(kind, index) {
  pending = { kind, index, start: process.hrtime.bigint() };
  expectWithin(kReportWithinMs, `the report of death ${index} (${kind})`);
}

expectWithin(kRoundWithinMs, 'the first round');
readline.createInterface({ input: child.stdout }).on('line', (line) => {
  const [word, indexText, value] = line.split(' ');
  const index = Number(indexText);
  if (word === 'crash') {
    expectDeath('crash', index);
  } else if (word === 'pid') {
    expectDeath('kill', index);
    process.kill(Number(value), 'SIGKILL');
  } else if (word === 'gone') {
    if (!pending || pending.index !== index) fail(`unexpected line: ${line}`);
    const expected = pending.kind === 'kill' ? 'killed' : 'abnormal-exit';
    if (value !== expected) fail(`death ${index} (${pending.kind}) reported as ${value}, not ${expected}`);
    expectWithin(kRoundWithinMs, `the round after death ${index}`);
    delays[pending.kind].push(Number(process.hrtime.bigint() - pending.start) / 1e6);
    pending = null;
  } else if (word === 'done') {
    clearTimeout(watchdog);
    if (delays.crash.length !== count || delays.kill.length !== count) fail(`done after ${JSON.stringify(delays)}`);
  } else {
    fail(`unexpected line: ${line}`);
  }
});

child.on('exit', (code, signal) => {
  if (pending) fail(`the application ended (${code ?? signal}) before death ${pending.index} was reported`);
  if (code !== 0) fail(`the application ended with ${code ?? signal}`);
  for (const kind of ['crash', 'kill']) {
    const sorted = delays[kind].sort((a, b) => a - b);
    if (sorted.length !== count) fail(`${sorted.length} ${kind} deaths reported of ${count}`);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(`${kind}: ${count} deaths reported, median ${median.toFixed(1)} ms, worst ${sorted[sorted.length - 1].toFixed(1)} ms`);
  }
});
