// What a reference page observes, in the order it observes it. A page calls observe(key, value) for each
// observation and finish() once; the harness reads the list from the page's console line that finish() writes.
// Values are kept as JSON, with undefined, NaN and the infinities written as texts so that they still show.
(function () {
  const kMarker = 'web-harness:';
  const seen = [];
  let finished = false;
  const replacer = (key, value) => {
    if (value === undefined) return '<undefined>';
    if (typeof value === 'number' && !Number.isFinite(value)) return `<${value}>`;
    if (typeof value === 'bigint') return `<${value}n>`;
    return value;
  };
  window.observe = (key, value) => {
    if (finished) return;
    seen.push([String(key), JSON.parse(JSON.stringify([value], replacer))[0]]);
  };
  window.finish = () => {
    if (finished) return;
    finished = true;
    console.log(kMarker + JSON.stringify(seen));
  };
  // Asks the harness for a click (clickAt: a left press and release) at (x, y) of the viewport, through the browser's input.
  window.clickAt = (x, y) => console.log('web-harness-input:' + JSON.stringify({ x, y }));
  // An observation that must come from a callback: finish(after) once `count` calls of done() came.
  window.waitFor = (count) => {
    let left = count;
    return () => {
      if (--left === 0) finish();
    };
  };
})();
