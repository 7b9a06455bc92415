window.shownBy = 'a script of its own';
