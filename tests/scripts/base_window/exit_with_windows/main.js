// Exiting while windows, their views and posted focus events are alive ends cleanly: the windows close
// without being asked, the posted events find nobody, and the process ends with the code given.
'use strict';

const { app, BaseWindow, BrowserWindow, View } = require('kestrane');

app.whenReady().then(() => {
  const parent = new BaseWindow();
  const child = new BrowserWindow({ parent });
  const refusing = new BaseWindow();
  refusing.on('close', (event) => event.preventDefault());
  const host = new View();
  host.addChildView(new View());
  parent.setContentView(host);
  child.contentView.addChildView(new View());
  child.hookWindowMessage(0x0112, () => {});
  parent.blur();
  child.focus();
  // Closed, its deletion still posted.
  new BaseWindow({ show: false }).close();
  app.on('quit', () => console.log('base_window_exit_with_windows: ok'));
  app.exit(0);
});
