// Runs before the program: the save folder lives in IndexedDB and is read back into memory
// before main starts, so the stored save is there when the menu asks for it.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('fc-saves');
  FS.syncfs(true, function(err) {
    if (err) console.warn('farcorner: the stored save could not be read: ' + err);
    removeRunDependency('fc-saves');
  });
});
