// File icons from the desktop's icon theme: a text file at the three sizes, an unknown type as the generic
// icon of the theme.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, nativeImage } = require('kestrane');
const check = require('../browser_road/support/check')('app_file_icon');

const kTheme = '/usr/share/icons/Adwaita';

function sameImage(image, file) {
  return image.toBitmap().equals(nativeImage.createFromPath(file).toBitmap());
}

app.whenReady().then(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'file-icon-'));
  const text = path.join(folder, 'notes.txt');
  const unknown = path.join(folder, 'data.qqzzunknown');
  fs.writeFileSync(text, 'text');
  fs.writeFileSync(unknown, 'data');
  try {
    for (const [options, pixels] of [[{ size: 'small' }, 16], [undefined, 32], [{ size: 'normal' }, 32],
                                     [{ size: 'SMALL' }, 32], [{ size: 'large' }, 48]]) {
      const icon = await app.getFileIcon(text, options);
      const size = icon.getSize();
      check.expect(size.width === pixels && size.height === pixels,
                   `${JSON.stringify(options)}: ${size.width}x${size.height}, expected ${pixels}`);
      check.expect(sameImage(icon, `${kTheme}/${pixels}x${pixels}/mimetypes/text-x-generic.png`),
                   `${JSON.stringify(options)}: not the theme's text icon`);
    }
    // Twice: the second answer comes from the icon manager's cache and is the same image.
    for (let i = 0; i < 2; ++i) {
      const generic = await app.getFileIcon(unknown);
      check.expect(sameImage(generic, `${kTheme}/32x32/mimetypes/application-x-generic.png`),
                   'an unknown type does not get the generic icon');
    }
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
  check.pass();
});
