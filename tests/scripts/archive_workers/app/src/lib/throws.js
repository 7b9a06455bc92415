throw new Error('thrown in a packed worker');
