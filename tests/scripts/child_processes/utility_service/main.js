// A utility child of the executable, launched with the test service's name: it says Hello with the pid it was
// launched with, the runtime inside it says it is a utility process, it is listed by name while it lives, and
// after Shutdown it exits with 0, is reported once and is no longer listed.
'use strict';

const fs = require('fs');
const { app, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_service');

const kServiceName = 'test.Echo';

function parentOf(pid) {
  // The command name in parentheses may hold spaces; the fields after it do not.
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

function isListed(pid) {
  return controls.listServices().some((entry) => entry.pid === pid && entry.name === kServiceName);
}

async function main() {
  await app.whenReady();
  const child = await controls.launchTestService('Echo Service');
  check.expect(child.pid > 0 && child.pid !== process.pid, `launched pid ${child.pid}`);
  check.expect(child.helloPid === child.pid, `Hello said ${child.helloPid}, launched ${child.pid}`);
  check.expect(child.processType === 'utility', `the child's runtime says it is "${child.processType}"`);
  check.expect(parentOf(child.pid) === process.pid, `parent of the child is ${parentOf(child.pid)}`);
  const commandLine = fs.readFileSync(`/proc/${child.pid}/cmdline`, 'utf8').split('\0');
  check.expect(commandLine.includes('--type=utility'), `command line ${commandLine.join(' ')}`);
  check.expect(commandLine.includes(`--service-name=${kServiceName}`), `command line ${commandLine.join(' ')}`);
  check.expect(isListed(child.pid), `live services ${JSON.stringify(controls.listServices())}`);

  check.expect(controls.shutDownService(child.pid) === true, 'Shutdown was not sent');
  const end = await controls.waitForServiceEnd(child.pid);
  check.expect(end.name === kServiceName && end.exitCode === 0, `end ${JSON.stringify(end)}`);
  check.expect(!isListed(child.pid), 'an ended child is still listed');
  check.expect(controls.shutDownService(child.pid) === false, 'an ended child was asked to end again');
  // Give a second report the time to arrive, were there one.
  await new Promise((resolve) => setTimeout(resolve, 200));
  const reports = controls.endedServices().filter((ended) => ended.pid === child.pid);
  check.expect(reports.length === 1, `the end was reported ${reports.length} times`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
