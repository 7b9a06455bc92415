export default 'an imported .mjs';
