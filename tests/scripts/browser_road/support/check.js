// Shared by the main-process applications of the tests: a failed check prints the test's name and what went
// wrong, and ends the application with exit code 1 (the test then fails); pass() quits normally (code 0).
'use strict';

const { app } = require('kestrane');

// A page lives as long as its script object: one that nothing reachable holds is collected and destroyed, and
// an event the test awaits from it never comes (an awaiting function is itself held only by what it awaits).
// Objects kept here stay reachable until the application ends.
const kept = new Set();

module.exports = function makeCheck(testName) {
  function fail(message) {
    console.error(`${testName}: FAILED: ${message}`);
    app.exit(1);
  }
  return {
    fail,
    expect(condition, message) {
      if (!condition) fail(message);
      return condition;
    },
    expectSteps(seen, expected) {
      const same = seen.length === expected.length && seen.every((step, i) => step === expected[i]);
      if (!same) fail(`expected steps ${JSON.stringify(expected)}, seen ${JSON.stringify(seen)}`);
      return same;
    },
    // Keeps `objects` reachable; answers the first.
    keep(...objects) {
      for (const object of objects) kept.add(object);
      return objects[0];
    },
    pass() {
      console.log(`${testName}: ok`);
      app.quit();
    },
  };
};
