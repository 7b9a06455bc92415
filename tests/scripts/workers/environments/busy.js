// Once told where, writes a line to the file when its environment ends, then never returns.
onmessage = ({ data }) => {
  if (data.file) require('process').on('exit', () => require('fs').appendFileSync(data.file, 'exit\n'));
  postMessage('busy');
  for (;;) {}
};
