// Ends its own environment as it is told: with an exception nothing catches, or through process.exit(3). It
// writes each "exit" it hears, with the code, to the file it is given; nothing after its end reaches the page.
const fs = require('fs');
const { setTimeout } = require('timers');

onmessage = ({ data }) => {
  process.on('exit', (code) => fs.appendFileSync(data.file, `exit ${code}\n`));
  postMessage('ending');
  setTimeout(() => {
    if (data.how === 'throw') throw new Error('a worker timer throws');
    process.exit(3);
    postMessage('after process.exit()');
  }, 0);
  // Due with the first: it would run right after it, were the worker still running.
  setTimeout(() => postMessage('still running'), 0);
};
