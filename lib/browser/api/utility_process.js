// The script side of the utility-process module: require('kestrane').utilityProcess. fork(modulePath, args,
// options) starts a child through the native create function's dictionary form, start({modulePath, args,
// options}), which stays available as it is; values pass through unchanged, so the native option errors reach
// the caller. The child's piped standard output and standard error are readable streams (stdout, stderr; null
// when not piped) from the creation on, as with the script runtime's own child processes: the descriptor fills
// one when it arrives, before the 'spawn' event, and what the child wrote is kept until it is read.
'use strict';

const net = require('net');
const { PassThrough } = require('stream');

function fillFromDescriptor(stream, fd) {
  const socket = new net.Socket({ fd, readable: true, writable: false });
  socket.on('error', (error) => stream.destroy(error));
  socket.pipe(stream);
}

return function makeUtilityProcessModule(binding) {
  function start(...args) {
    const child = binding.start(...args);
    if (child === undefined) return child;
    const [stdoutPiped, stderrPiped] = child._pipedStreams;
    child.stdout = stdoutPiped ? new PassThrough() : null;
    child.stderr = stderrPiped ? new PassThrough() : null;
    child.prependListener('stdout', (fd) => fillFromDescriptor(child.stdout, fd));
    child.prependListener('stderr', (fd) => fillFromDescriptor(child.stderr, fd));
    return child;
  }
  return {
    start,
    fork(modulePath, args, options) {
      const dictionary = { modulePath };
      if (args !== undefined) dictionary.args = args;
      if (options !== undefined) dictionary.options = options;
      return start(dictionary);
    },
  };
};
