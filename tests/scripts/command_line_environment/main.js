// The command line and the environment of the main process: a switch whose name ends in the path suffix in
// capitals takes its value as a path, a number value gives a switch without one; a variable written here is
// seen by a child process; an unset one reads null.
'use strict';

const { execFileSync } = require('child_process');
const { app, commandLine, environment } = require('kestrane');
const check = require('../browser_road/support/check')('command_line_environment');

app.whenReady().then(() => {
  commandLine.appendSwitch('log-file-PATH', '/tmp/logs/a.log');
  check.expect(commandLine.getSwitchValue('log-file-PATH') === '/tmp/logs/a.log', 'the path switch lost its path');
  commandLine.appendSwitch('verbosity', 3);
  check.expect(commandLine.hasSwitch('verbosity') && commandLine.getSwitchValue('verbosity') === '',
               'a number became a value');
  commandLine.removeSwitch('verbosity');
  check.expect(!commandLine.hasSwitch('verbosity'), 'the switch stayed');

  check.expect(environment.getVar('KESTRANE_SCRIPT_TEST_UNSET') === null, 'an unset variable is not null');
  check.expect(environment.setVar('KESTRANE_SCRIPT_TEST_VAR', 'from the main process'), 'setVar failed');
  check.expect(environment.hasVar('KESTRANE_SCRIPT_TEST_VAR'), 'the variable is not set');
  const seen = execFileSync('/bin/sh', ['-c', 'printf %s "$KESTRANE_SCRIPT_TEST_VAR"'], { encoding: 'utf8' });
  check.expect(seen === 'from the main process', `the child saw "${seen}"`);
  check.pass();
});
