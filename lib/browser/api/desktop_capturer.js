// The script side of the desktop-capturer module: require('kestrane').desktopCapturer. Each getSources() call
// makes one native capturer, starts it with the kinds asked for, and settles its promise from the capturer's
// report (src/browser/system/api/desktop_capturer.h).
'use strict';

const kDefaultThumbnailSize = { width: 150, height: 150 };

return function makeDesktopCapturer(binding) {
  return {
    // options: { types: ['screen', 'window'], thumbnailSize: {width, height}, fetchWindowIcons: boolean }.
    getSources(options = {}) {
      return new Promise((resolve, reject) => {
        const types = Array.isArray(options.types) ? options.types : [];
        const capturer = binding.createDesktopCapturer();
        capturer._onSourcesReady = (sources) => resolve(sources);
        capturer._onSourcesFailed = (message) => reject(new Error(message));
        // A size or flag of the wrong kind throws here, which rejects the promise.
        capturer.startHandling(types.includes('window'), types.includes('screen'),
                               options.thumbnailSize ?? kDefaultThumbnailSize, options.fetchWindowIcons ?? false);
      });
    },
    isDisplayMediaSystemPickerAvailable() {
      return binding.isDisplayMediaSystemPickerAvailable();
    },
  };
};
