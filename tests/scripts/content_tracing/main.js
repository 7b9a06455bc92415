// Content tracing: recordings of the runtime's own slices into trace files in the trace-event format, a stop
// without a recording refused without leaving a file, and refusals of the controller reported as errors.
// TMPDIR is this test's own folder, so that every temporary trace file can be counted.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, contentTracing, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('content_tracing');

const tmp = os.tmpdir();
const tempFiles = () => fs.readdirSync(tmp);

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

async function rejectionOf(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  return undefined;
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// A loop run's slice is complete when the run ends, and the run that fires a timer is still going when the timer's
// promise settles. An answer of the engine settles in a task of its own, once that run has ended.
const delayPastALoopRun = async (ms) => {
  await delay(ms);
  await contentTracing.getTraceBufferUsage();
};

function eventsOf(file) {
  const trace = JSON.parse(fs.readFileSync(file, 'utf8'));
  check.expect(Array.isArray(trace.traceEvents), `no traceEvents list in ${file}`);
  return trace.traceEvents;
}

function hasRuntimeSlice(events) {
  return events.some((event) => event.cat === 'kestrane' && event.ph === 'X' && Number.isInteger(event.ts) &&
                                 Number.isInteger(event.dur) && event.dur >= 0 && event.pid === process.pid &&
                                 Number.isInteger(event.tid) && typeof event.args === 'object');
}

async function run() {
  for (const config of ['kestrane', 5, undefined]) {
    check.expect(thrownBy(() => contentTracing.startRecording(config)) instanceof TypeError,
                 `a start with ${config} did not throw a TypeError`);
  }

  // Nothing records: refused at once, and no temporary file made for it.
  const before = tempFiles();
  for (const args of [[], [path.join(tmp, 'never.json')]]) {
    const error = await rejectionOf(contentTracing.stopRecording(...args));
    check.expect(error instanceof Error && error.message.length === 45, `an idle stop (${args}) gave ${error}`);
  }
  check.expectSteps(tempFiles(), before);

  await delay(5);
  const categories = await contentTracing.getCategories();
  check.expect(categories.includes('kestrane'), `categories ${categories}`);
  check.expect(categories.every((name, i) => i === 0 || Buffer.compare(Buffer.from(categories[i - 1]),
                                                                        Buffer.from(name)) < 0),
               `categories not sorted once each: ${categories}`);

  // Begin, a timer, end without a path: a new file holding the runtime's slices.
  check.expect(await contentTracing.startRecording({ categoryFilter: 'kestrane', traceOptions: '' }) === undefined,
               'the start resolved with a value');
  const second = await rejectionOf(contentTracing.startRecording({ categoryFilter: '*', traceOptions: '' }));
  check.expect(second instanceof Error, `a start while recording gave ${second}`);
  await delayPastALoopRun(20);
  const usage = await contentTracing.getTraceBufferUsage();
  check.expect(usage.percentage > 0 && usage.percentage <= 1 && usage.value > 0,
               `buffer usage ${JSON.stringify(usage)}`);
  const traceFile = await contentTracing.stopRecording();
  check.expect(path.dirname(traceFile) === tmp && !before.includes(path.basename(traceFile)),
               `trace file ${traceFile} is not a new temporary file`);
  check.expect(hasRuntimeSlice(eventsOf(traceFile)), `no runtime slice in ${fs.readFileSync(traceFile, 'utf8')}`);
  fs.rmSync(traceFile);

  // A named file is used as it is; a value that is no path is ignored.
  const named = path.join(tmp, 'named-trace.json');
  for (const [target, expected] of [[named, named], [42, undefined], [null, undefined], ['', undefined]]) {
    await contentTracing.startRecording({ categoryFilter: 'kestrane', traceOptions: 'record-continuously' });
    await delayPastALoopRun(5);
    const written = await contentTracing.stopRecording(target);
    check.expect(expected === undefined ? path.dirname(written) === tmp && written !== named : written === expected,
                 `a stop with ${target} wrote ${written}`);
    check.expect(hasRuntimeSlice(eventsOf(written)), `no runtime slice in the trace of ${target}`);
    fs.rmSync(written);
  }

  // An object with one of the two strings is a dictionary configuration; its lists choose the categories.
  await contentTracing.startRecording({ categoryFilter: 'kestrane', included_categories: ['nothing-at-all'] });
  await delay(10);
  const filtered = await contentTracing.stopRecording(named);
  check.expect(eventsOf(filtered).length === 0, 'a category not included was recorded');
  fs.rmSync(filtered);

  // Refusals of the controller come back as errors.
  testControls.setTracingRefusals(true, false);
  const refusedStart = await rejectionOf(contentTracing.startRecording({ categoryFilter: '*', traceOptions: '' }));
  check.expect(refusedStart instanceof Error, `a refused start gave ${refusedStart}`);
  testControls.setTracingRefusals(false, true);
  await contentTracing.startRecording({ categoryFilter: '*', traceOptions: '' });
  const refusedStop = await rejectionOf(contentTracing.stopRecording(named));
  check.expect(refusedStop instanceof Error && refusedStop.message === 'Failed to stop tracing',
               `a refused stop gave ${refusedStop}`);
  testControls.setTracingRefusals(false, false);
  await delayPastALoopRun(5);
  check.expect(hasRuntimeSlice(eventsOf(await contentTracing.stopRecording(named))), 'the stop after the refusal');
  fs.rmSync(named);

  check.expectSteps(tempFiles(), before);
  check.pass();
}

app.whenReady().then(run).catch((error) => check.fail(error.stack));
