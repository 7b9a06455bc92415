// Says that it ran and quits: a run that must stop before the main script shows this line if it did not.
'use strict';
console.log('the main script ran');
require('kestrane').app.quit();
