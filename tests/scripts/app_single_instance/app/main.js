// One instance per user-data directory. SINGLE_INSTANCE_ROLE says what this run does:
//   hold   take the lock (it must be free), say so, print each second-instance event, quit after the first
//   probe  print whether the lock was free, then end
//   second print the refused request ("second: false") and end with 0
'use strict';

const { app } = require('kestrane');

const role = process.env.SINGLE_INSTANCE_ROLE;
const locked = app.requestSingleInstanceLock({ n: 1 });

if (role === 'probe') {
  console.log(`lock: ${locked}`);
  app.exit(0);
} else if (role === 'second') {
  console.log(`second: ${locked}`);
  app.exit(locked ? 1 : 0);
} else {
  // The same answer again, from the same lock.
  if (!locked || !app.requestSingleInstanceLock() || !app.hasSingleInstanceLock()) {
    console.log(`hold: FAILED: lock ${locked}, has ${app.hasSingleInstanceLock()}`);
    app.exit(1);
  }
  app.on('second-instance', (event, argv, workingDirectory, data) => {
    console.log(`event ${JSON.stringify({ argv, workingDirectory, data })}`);
    app.quit();
  });
  console.log('hold: locked');
}
