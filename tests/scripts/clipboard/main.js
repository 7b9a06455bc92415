// The clipboard in the main process through require('kestrane'): the image read throws before the application
// is ready; every format round-trips, each write member in one update; the selection buffer stays apart; a
// second kestrane (a plain script runtime) reads what this one wrote, and writes what this one then reads.
'use strict';

const { execFileSync } = require('child_process');
const { app, clipboard, nativeImage, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('clipboard');

try {
  clipboard.readImage();
  check.fail('the image read did not throw before ready');
} catch (error) {
  check.expect(error.message === 'Cannot read an image from the clipboard: the application is not ready yet',
               `the image read before ready threw ${error}`);
}

function inSecondProcess(code) {
  const env = { ...process.env, KESTRANE_SCRIPT_RUNTIME: '' };
  return execFileSync(process.execPath, ['-e', `const clipboard = process._linkedBinding('kestrane_clipboard'); ${code}`],
                      { env, encoding: 'utf8' });
}

app.whenReady().then(() => {
  const pixels = Buffer.from([10, 20, 30, 255, 0, 0, 0, 0]);
  const roundTrips = [
    [() => clipboard.writeText('caf\u00e9'), () => clipboard.readText(), 'caf\u00e9'],
    [() => clipboard.writeRTF('{\\rtf1 x}'), () => clipboard.readRTF(), '{\\rtf1 x}'],
    [() => clipboard.writeHTML('<b>bold</b>'), () => clipboard.readHTML(), '<b>bold</b>'],
    [() => clipboard.writeBookmark('Example', 'https://example.com/'),
     () => JSON.stringify(clipboard.readBookmark()), '{"title":"Example","url":"https://example.com/"}'],
    [() => clipboard.writeImage(nativeImage.createFromBitmap(pixels, { width: 2, height: 1 })),
     () => String([...clipboard.readImage().toBitmap()]), String([...pixels])],
    [() => clipboard.writeBuffer('com.example.raw', Buffer.from([0, 1, 255])),
     () => String([...clipboard.readBuffer('com.example.raw')]), '0,1,255'],
    [() => clipboard.writeFilesToClipboard(['/tmp/a b.txt']), () => clipboard.read('text/uri-list'),
     'file:///tmp/a%20b.txt\r\n'],
  ];
  for (const [write, read, expected] of roundTrips) {
    const before = testControls.clipboardCommitCount();
    write();
    check.expect(testControls.clipboardCommitCount() === before + 1, `${write} made more or less than one update`);
    check.expect(read() === expected, `${read} gave ${JSON.stringify(read())}`);
  }

  clipboard.writeText('standard');
  clipboard.writeText('selected', 'selection');
  check.expect(clipboard.readText() === 'standard' && clipboard.readText('selection') === 'selected' &&
               clipboard.readText('Selection') === 'standard', 'the two buffers do not stay apart');
  check.expect(Object.keys(testControls.readClipboardBack('selection')).join() === 'text/plain;charset=utf-8',
               'the selection buffer holds more than its text');

  const seen = inSecondProcess("process.stdout.write(clipboard.readText() + '|' + clipboard.readText('selection'));" +
                               "clipboard.writeHTML('<i>from the second</i>');");
  check.expect(seen === 'standard|selected', `the second process read ${JSON.stringify(seen)}`);
  check.expect(clipboard.readHTML() === '<i>from the second</i>', 'this process did not read the second one\'s write');

  testControls.seedClipboard('clipboard', { 'text/plain;charset=utf-8': 'from another program' });
  check.expect(clipboard.readText() === 'from another program', 'seeded contents were not read');
  check.pass();
});
