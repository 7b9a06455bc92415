// Reports the frame's is-web-view answer and whether it has an opener; a frame without one opens a window.
const { webFrame, ipcRenderer } = require('kestrane');

const hasOpener = webFrame.opener !== null;
ipcRenderer.send('is-web-view', { hasOpener, isWebView: webFrame.preferenceOfPage('isWebView') });
if (!hasOpener) window.open('child.html', 'opened');
