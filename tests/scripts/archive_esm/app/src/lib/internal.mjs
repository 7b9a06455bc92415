export default 'an internal import';
