// Runs before the program: the save folder lives in IndexedDB and is read back into memory
// before main starts, so the stored save is there when the menu asks for it. The database
// stays open for the game's writes (library_farcorner.js); Module.fcSaves.db is null when it
// could not be opened or read, and nothing of this visit can then be kept.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  Module['fcSaves'] = {db: null};
  addRunDependency('fc-saves');
  var done = function(err) {
    if (err) console.warn('farcorner: the stored save could not be read: ' + err);
    removeRunDependency('fc-saves');
  };
  try {
    FS.syncfs(true, function(err) {
      if (err) return done(err);
      // The read opened the database and keeps it: this hands back that connection.
      IDBFS.getDB('/save', function(err, db) {
        if (!err && db) Module['fcSaves'].db = db;
        done(err || (db ? null : 'no database'));
      });
    });
  } catch (e) {
    done(e);
  }
});

// A replay the page took in before the program (Module.fcReplay = {name, bytes}): put in the
// program's memory and played with --replay. Its name is the page's, a plain file name.
Module['preRun'].push(function() {
  var r = Module['fcReplay'];
  if (!r) return;
  Module['fcReplay'] = null;
  FS.mkdir('/replay');
  var file = '/replay/' + r.name;
  FS.writeFile(file, r.bytes);
  Module['arguments'] = Module['arguments'] || [];
  Module['arguments'].push('--replay', file);
});
