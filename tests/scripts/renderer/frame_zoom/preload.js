// In the top frame, when told: zooms the page through its own web-frame object and reads the level back, as
// the page's sub-frame (which has no runtime of its own) reads it too; reports each check.
const { webFrame, ipcRenderer } = require('kestrane');

if (process.isMainFrame) {
  ipcRenderer.on('zoom', () => {
    const results = [];
    const expect = (name, condition) => results.push([name, condition === true ? true : String(condition)]);
    const near = (value, expected) => Math.abs(value - expected) < 1e-9 || `${value}, not ${expected}`;
    const levelOfFactor = (factor) => Math.log(factor) / Math.log(1.2);

    expect('unzoomed at first', webFrame.getZoomLevel() === 0);
    webFrame.setZoomLevel(2);
    expect('level set', webFrame.getZoomLevel() === 2);
    const child = webFrame.firstChild;
    expect('the sub-frame reads the page level', child !== null && child.getZoomLevel() === 2);
    webFrame.setZoomLevel(100);
    expect('a level beyond the range is taken at its top', near(webFrame.getZoomLevel(), levelOfFactor(5)));
    webFrame.setZoomLevel(-100);
    expect('and at its bottom', near(webFrame.getZoomLevel(), levelOfFactor(0.25)));
    child.setZoomFactor(1.44);
    expect('a sub-frame zooms the page', near(webFrame.getZoomFactor(), 1.44));
    webFrame.setZoomLevel(NaN);
    expect('not a number changes nothing', near(webFrame.getZoomLevel(), 2));
    ipcRenderer.send('zoomed', results);
  });
}
