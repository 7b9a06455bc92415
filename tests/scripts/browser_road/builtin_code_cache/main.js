// The main process's built-in scripts come out of the code caches the executable was built with: the engine
// takes every one, at start and for a module's script side made later. Started with engine flags of its own
// (argv's last entry "other-flags", with --js-flags), the engine refuses the caches and the scripts compile
// from their sources: the application starts and its modules work all the same.
'use strict';

const kestrane = require('kestrane');
const check = require('../support/check')('browser_road.builtin_code_cache');

const { app, testControls } = kestrane;
const otherFlags = process.argv.at(-1) === 'other-flags';

app.whenReady().then(() => {
  const atReady = testControls.builtinCodeCacheCounts();
  // The auto-updater's script side is a built-in script, compiled when it is first read.
  const { autoUpdater } = kestrane;
  check.expect(typeof autoUpdater.setFeedURL === 'function', 'the auto-updater has no setFeedURL');
  const later = testControls.builtinCodeCacheCounts();
  const seen = `at ready ${JSON.stringify(atReady)}, then ${JSON.stringify(later)}`;
  if (otherFlags) {
    check.expect(atReady.accepted === 0 && atReady.rejected > 0, `caches taken under other flags: ${seen}`);
    check.expect(later.accepted === 0 && later.rejected === atReady.rejected + 1, `the script side: ${seen}`);
  } else {
    check.expect(atReady.rejected === 0 && atReady.accepted > 0, `caches refused: ${seen}`);
    check.expect(later.rejected === 0 && later.accepted === atReady.accepted + 1, `the script side: ${seen}`);
  }
  check.pass();
});
