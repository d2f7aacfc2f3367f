// Joined to the front of each program's JavaScript (--pre-js): the layer's
// settings come from the page's address in a browser, and from the
// environment under Node, and are set as environment variables before main
// runs, so that the layer reads them by the same code as natively.
if (!Module['thisProgram'] && typeof process === 'object' && process.argv.length > 1)
  Module['thisProgram'] = process.argv[1].replace(/^.*[\/\\]/, '').replace(/\.js$/, '');
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof location !== 'undefined' && location.search) {
    new URLSearchParams(location.search).forEach(function (value, name) {
      // The console is the page's terminal: PLATFORM_TRACE=console writes
      // the trace to it through standard output.
      if (name === 'PLATFORM_TRACE' && value === 'console') value = '/dev/stdout';
      ENV[name] = value;
    });
  } else if (typeof process === 'object' && process.env) {
    Object.keys(process.env).forEach(function (name) {
      if (name.startsWith('PLATFORM_')) ENV[name] = process.env[name];
    });
  }
});

// A program's main that has waited (ASYNCIFY) returns long after callMain
// did, to nobody: its result is handed to exit() here, as natively, so that
// the runtime ends and Module.onExit hears the code.
Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function () {
  if (Asyncify.currData) Asyncify.whenDone().then(function (code) { exit(code); });
});
