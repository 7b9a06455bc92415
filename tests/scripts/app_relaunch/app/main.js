// Relaunches as `/bin/sh -c 'echo ok > $RELAUNCH_MARK'`, checks a while later that nothing ran yet, and ends.
'use strict';

const fs = require('fs');
const { app } = require('kestrane');

const mark = process.env.RELAUNCH_MARK;
app.whenReady().then(() => {
  if (!app.relaunch({ execPath: '/bin/sh', args: ['-c', `echo ok > '${mark}'`] })) {
    console.log('relaunch: FAILED: the relauncher did not start');
    app.exit(1);
  }
  // Time enough for a relauncher that does not wait to give itself away.
  setTimeout(() => {
    if (fs.existsSync(mark)) {
      console.log('relaunch: FAILED: the new instance ran before this one ended');
      app.exit(1);
    }
    app.exit(0);
  }, 500);
});
