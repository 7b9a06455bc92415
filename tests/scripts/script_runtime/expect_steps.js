// Shared by the script-runtime tests: records steps and, when the process ends, fails it with a clear message
// unless exactly the expected steps happened in the expected order. A callback that never runs therefore
// fails the test instead of letting it end quietly with code 0.
'use strict';

module.exports = function expectSteps(testName, expected) {
  const seen = [];
  process.on('exit', (code) => {
    const same = seen.length === expected.length && seen.every((step, i) => step === expected[i]);
    if (!same) {
      console.error(`${testName}: FAILED\n  expected steps: ${JSON.stringify(expected)}\n  seen steps:     ${JSON.stringify(seen)}`);
      process.exitCode = 1;
    } else if (code === 0) {
      console.log(`${testName}: ok (${seen.length} steps)`);
    }
  });
  return (step) => seen.push(step);
};
