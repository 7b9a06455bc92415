// The libraries that only some calls need are loaded by the first such call, not with the executable: a
// ready application has not mapped the HTTP client, the drawing library, fontconfig or the X11 client; the
// desktop capturer's first thumbnails load the drawing library, and the thumbnails come out drawn.
'use strict';

const fs = require('fs');
const { app, desktopCapturer } = require('kestrane');
const check = require('../support/check')('browser_road.libraries_on_first_use');

const kOnFirstUse = ['libcurl.so', 'libcairo.so', 'libfontconfig.so', 'libX11.so'];
const mapped = () => {
  const maps = fs.readFileSync('/proc/self/maps', 'latin1');
  return kOnFirstUse.filter((library) => maps.includes(`/${library}`));
};

app.whenReady().then(async () => {
  check.expect(mapped().length === 0, `mapped before any use: ${mapped()}`);
  const sources = await desktopCapturer.getSources({ types: ['screen'], thumbnailSize: { width: 64, height: 36 } });
  check.expect(sources.length > 0 && !sources[0].thumbnail.isEmpty(), 'the capturer gave no drawn thumbnail');
  check.expect(mapped().includes('libcairo.so'), `drawing did not load the drawing library (mapped: ${mapped()})`);
  check.pass();
}).catch((error) => check.fail(error.stack));
