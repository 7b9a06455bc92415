// Makes the sessions SESSIONS_SHUTDOWN_PARTITIONS names (comma-separated, in that order), has the shutdown
// steps journaled into SESSIONS_SHUTDOWN_JOURNAL, and quits; run.sh reads the order.
'use strict';

const { app, session, testControls } = require('kestrane');

app.whenReady().then(() => {
  for (const partition of process.env.SESSIONS_SHUTDOWN_PARTITIONS.split(',')) {
    session.sessionForPartition(partition === '-' ? '' : partition);
  }
  testControls.journalShutdown(process.env.SESSIONS_SHUTDOWN_JOURNAL);
  app.quit();
});
