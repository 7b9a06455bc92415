// The test-only module is there exactly when the main process was started with KESTRANE_TEST_CONTROLS present
// (any value, or none): then require('kestrane') names it beside the other modules; else it has no such name,
// and the other names are unchanged.
'use strict';

const kestrane = require('kestrane');
const check = require('../../browser_road/support/check')('test_controls_presence');

const requested = process.argv.includes('--expect-controls');
check.expect(requested === (process.env.KESTRANE_TEST_CONTROLS !== undefined),
  `the test's environment does not match its argument (${JSON.stringify(process.env.KESTRANE_TEST_CONTROLS)})`);

if (requested) {
  check.expect(typeof kestrane.testControls === 'object' && kestrane.testControls !== null,
    `testControls is ${typeof kestrane.testControls}`);
  check.expect(require('kestrane').testControls === kestrane.testControls, 'a second require gives other controls');
} else {
  check.expect(!('testControls' in kestrane), 'require(\'kestrane\') names testControls without the variable');
}
check.expect(typeof kestrane.app === 'object', `app is ${typeof kestrane.app}`);
check.expect(Object.keys(kestrane).includes('app'), `names: ${Object.keys(kestrane)}`);

kestrane.app.whenReady().then(() => check.pass());
