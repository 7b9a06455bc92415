// The main script fails while it loads: the runtime prints the error and ends the process with a non-zero
// exit code instead of running an application that did not start.
'use strict';

throw new Error('the main script failed on purpose');
