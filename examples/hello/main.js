// Run with: kestrane examples/hello
'use strict';

const { app } = require('kestrane');

console.log(`${app.getName()} ${app.getVersion()}`);

for (const name of ['will-finish-launching', 'ready', 'before-quit', 'will-quit', 'quit']) {
  app.on(name, () => console.log(`event: ${name}`));
}

app.whenReady().then(() => {
  console.log(`user data in ${app.getPath('userData')}`);
  app.quit();
});
