var libValue = 'from lib.js';
