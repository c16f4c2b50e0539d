// The runtime's in-memory file system, made cheaper to set up: before main it makes a score of
// folders, devices and files while the page waits for its first frame.
// (A link-time library: the runtime's own set-up code runs next, with these in place.)

var skrandelRuntimeFsPostset = LibraryManager.library['$FS__postset'];

mergeInto(LibraryManager.library, {
  $FS__postset: function () {
    var runtime = typeof skrandelRuntimeFsPostset === 'function' ? skrandelRuntimeFsPostset()
      : skrandelRuntimeFsPostset;
    return `
// Its errors inherit from a real Error made at start-up, which costs milliseconds: the whole
// start-up stack captured and placed in the source. Error.prototype serves them as well.
FS.ensureErrnoError = () => {
  if (FS.ErrnoError) return;
  FS.ErrnoError = function ErrnoError(errno, node) {
    this.node = node;
    this.setErrno = function (errno) { this.errno = errno; };
    this.setErrno(errno);
    this.message = 'FS error';
  };
  FS.ErrnoError.prototype = Object.create(Error.prototype);
  FS.ErrnoError.prototype.constructor = FS.ErrnoError;
  FS.genericErrors[{{{ cDefine('ENOENT') }}}] = new FS.ErrnoError({{{ cDefine('ENOENT') }}});
  FS.genericErrors[{{{ cDefine('ENOENT') }}}].stack = '<generic error, no stack>';
};
// Every new name was looked up by a lookup that throws when the name is free: the first throw
// alone costs milliseconds. An in-memory folder's names are all in the name table.
FS.mayCreateByLookup = FS.mayCreate;
FS.mayCreate = (dir, name) => {
  if (dir.node_ops.lookup !== MEMFS.node_ops.lookup || FS.mayLookup(dir)) {
    return FS.mayCreateByLookup(dir, name);
  }
  for (var node = FS.nameTable[FS.hashName(dir.id, name)]; node; node = node.name_next) {
    if (node.parent.id === dir.id && node.name === name) return {{{ cDefine('EEXIST') }}};
  }
  return FS.nodePermissions(dir, 'wx');
};
// Of the devices and folders the runtime makes, the game uses the terminal (its output) and
// /dev/null: each of the others costs a file system operation or more.
FS.createDefaultDevices = () => {
  FS.mkdir('/dev');
  FS.registerDevice(FS.makedev(1, 3), {
    read: () => 0,
    write: (stream, buffer, offset, length, pos) => length,
  });
  FS.mkdev('/dev/null', FS.makedev(1, 3));
  // stderr goes to err(), stdout to out(): a terminal each.
  TTY.register(FS.makedev(5, 0), TTY.default_tty_ops);
  TTY.register(FS.makedev(6, 0), TTY.default_tty1_ops);
  FS.mkdev('/dev/tty', FS.makedev(5, 0));
  FS.mkdev('/dev/tty1', FS.makedev(6, 0));
};
FS.createSpecialDirectories = () => {};
` + runtime;
  },
});
