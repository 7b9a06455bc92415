// Run with: kestrane examples/greeter
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, ipcMain } = require('kestrane');

ipcMain.handle('greet', (event, names) => {
  const answer = `Hello, ${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}!`;
  console.log(`invoke greet(${JSON.stringify(names)}) answered ${JSON.stringify(answer)}`);
  return answer;
});

app.whenReady().then(() => {
  const win = new BrowserWindow({
    width: 480,
    height: 320,
    show: false,
    webPreferences: { preload: path.join(__dirname, 'preload.js'), contextIsolation: true },
  });
  console.log(`window ready: ${win.getSize().join('x')}`);

  win.webContents.on('did-finish-load', () => {
    console.log(`page loaded: "${win.webContents.getTitle()}"`);
    win.webContents.mainFrame.sendMessage(false, 'news', ['The main script says hi.']);
  });

  // The page built its list; the main script clicks its button as a user would, through the page's input.
  ipcMain.once('ready', (event, { items, x, y }) => {
    console.log(`the page lists ${items.join(', ')}; clicking its button`);
    for (const type of ['mouseDown', 'mouseUp']) {
      win.webContents.sendInputEvent({ type, x, y, button: 'left', clickCount: 1 });
    }
  });

  ipcMain.once('done', async (event, report) => {
    console.log(`the page reports: ${report}`);
    const image = await win.webContents.capturePage();
    const file = path.join(app.getPath('userData'), 'greeter.png');
    fs.writeFileSync(file, image.toPNG());
    console.log(`capture saved to ${file}`);
    app.quit();
  });

  win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
});
