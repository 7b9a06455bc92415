// The crash reporter: one start per process (a start that does not convert leaves it unstarted, a second start
// changes nothing), the extra parameters, and uploads: a report finished in the crash-dump folder goes once to
// the test's loopback server and is listed with the server's id and a Date; started again as a child with an
// http URL to another host, the child sends nothing and says why.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, crashReporter } = require('kestrane');

const refusedMode = process.argv.includes('--refused-url');
const check = require('../browser_road/support/check')(refusedMode ? 'crash_reporter_child' : 'crash_reporter');

const dumps = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-crash-dumps-'));
app.setPath('crashDumps', dumps);

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

// As the crash handler does: written under a partial name, renamed into place when complete.
function finishReport(name, text) {
  const partial = path.join(dumps, `${name}.report.partial`);
  fs.writeFileSync(partial, text);
  fs.renameSync(partial, path.join(dumps, `${name}.report`));
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function uploadedReports(count) {
  for (;;) {
    const reports = crashReporter.getUploadedReports();
    if (reports.length >= count) return reports;
    await delay(10);
  }
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

async function runChild() {
  crashReporter.start('http://192.0.2.1:9/upload', true, false, false, false, {}, {}, false);
  finishReport('crash-child', 'crash-report 1\nchild\n');
  // The parent ends standard input once it has read why the report stayed here.
  process.stdin.resume();
  process.stdin.on('end', () => {
    check.expect(crashReporter.getUploadedReports().length === 0, 'the child recorded an upload');
    fs.rmSync(dumps, { recursive: true, force: true });
    check.pass();
  });
}

async function run() {
  const requests = [];
  let answered = 0;
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      requests.push({ url: request.url, method: request.method, body });
      response.end(`server-id-${++answered}\n`);
    });
  });
  const url = `http://127.0.0.1:${await listen(server)}`;

  // Every one of the eight arguments is needed and must convert; a failed start starts nothing.
  const starts = [
    [`${url}/never`, true, false, false, false, {}, {}],
    [`${url}/never`, true, false, false, false, { count: 1 }, {}, false],
    [`${url}/never`, 'yes', false, false, false, {}, {}, false],
  ];
  for (const args of starts) {
    check.expect(thrownBy(() => crashReporter.start(...args)) instanceof TypeError,
                 `start(${JSON.stringify(args)}) did not throw a TypeError`);
  }
  check.expect(crashReporter.getUploadToServer() === false, 'uploads on before any start');
  check.expect(crashReporter.getUploadedReports().length === 0, 'uploads listed before any');

  crashReporter.start(`${url}/first`, true, false, false, false, { annotation: 'a' }, { extra: 'one' }, false);
  crashReporter.start(`${url}/second`, false, false, false, false, {}, { later: 'two' }, false);
  const parameters = crashReporter.getParameters();
  check.expect(parameters.extra === 'one' && !('later' in parameters), `parameters ${JSON.stringify(parameters)}`);
  check.expect(crashReporter.getUploadToServer() === true, 'the second start changed the upload flag');
  crashReporter.addExtraParameter('added', 'value');
  crashReporter.removeExtraParameter('extra');
  const changed = crashReporter.getParameters();
  check.expect(changed.added === 'value' && !('extra' in changed), `changed parameters ${JSON.stringify(changed)}`);

  const before = Date.now();
  fs.writeFileSync(path.join(dumps, 'not-a-report.txt'), 'x');
  finishReport('crash-1', 'crash-report 1\n[crash]\nsignal=SIGSEGV\n');
  const [report] = await uploadedReports(1);
  check.expect(requests.length === 1 && requests[0].url === '/first' && requests[0].method === 'POST' &&
               requests[0].body.includes('name="report"') && requests[0].body.includes('signal=SIGSEGV'),
               `requests ${JSON.stringify(requests)}`);
  check.expect(report.id === 'server-id-1', `report id ${report.id}`);
  check.expect(report.date instanceof Date && report.date.getTime() >= Math.floor(before / 1000) * 1000 &&
               report.date.getTime() <= Date.now(), `report date ${report.date}`);
  check.expect(JSON.stringify(Object.keys(report)) === '["date","id"]', `report keys ${Object.keys(report)}`);

  crashReporter.setUploadToServer(false);
  check.expect(crashReporter.getUploadToServer() === false, 'the upload flag did not change');
  crashReporter.setUploadToServer(true);

  // A child of its own, whose upload URL is plain http to another host.
  const child = spawn(process.execPath, [__dirname, '--refused-url'], {
    env: { ...process.env, KESTRANE_ENABLE_LOGGING: '' },
    stdio: ['pipe', 'inherit', 'pipe'],
  });
  let childErrors = '';
  child.stderr.on('data', (chunk) => {
    childErrors += chunk;
    if (/crash-child\.report not uploaded: the upload URL must be https/.test(childErrors)) child.stdin.end();
  });
  const code = await new Promise((resolve) => child.on('exit', resolve));
  check.expect(code === 0, `the child ended with ${code}: ${childErrors}`);
  check.expect(requests.length === 1, `requests after the child ${JSON.stringify(requests)}`);

  server.close();
  fs.rmSync(dumps, { recursive: true, force: true });
  check.pass();
}

app.whenReady().then(refusedMode ? runChild : run).catch((error) => check.fail(error.stack));
