// The WASI calls that the program makes (src/platform_wasi.cpp, and what the
// C library's start and end ask for), given by the page. Standard input
// comes from an asynchronous source: the module is transformed by binaryen's
// asyncify, so that a read can unwind the program's stack, let the page run
// until input arrives, and rewind to where the program waits. This works on
// any static server, as it needs neither threads nor special headers.

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;
const FILETYPE_CHARACTER_DEVICE = 2;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const PAGE = 65536;

// What a run's read gives back when the program is interrupted instead.
export const INTERRUPTED = Symbol('interrupted');

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// Runs the compiled module once. `read(capacity)` gives the bytes of one
// request (at most `capacity`; none for the end of input of that request),
// either at once as a Uint8Array or as a promise of one, or of INTERRUPTED.
// `write(descriptor, bytes)` takes what the program writes on 1 and 2.
// Resolves to { status } when the program ends, or { interrupted: true }.
export async function run(module, { read, write }) {
  let exports;
  let pending = null;
  let delivered = null;
  const view = () => new DataView(exports.memory.buffer);
  const bytes = () => new Uint8Array(exports.memory.buffer);

  // The buffers of an iovec array, as views into the program's memory.
  const buffers = (iovs, count) => {
    const list = [];
    for (let i = 0; i < count; ++i) {
      const at = view().getUint32(iovs + 8 * i, true);
      const length = view().getUint32(iovs + 8 * i + 4, true);
      list.push(bytes().subarray(at, at + length));
    }
    return list;
  };

  const give = (iovs, count, nread, chunk) => {
    let taken = 0;
    for (const buffer of buffers(iovs, count)) {
      const piece = chunk.subarray(taken, taken + buffer.length);
      buffer.set(piece);
      taken += piece.length;
      if (taken === chunk.length) break;
    }
    view().setUint32(nread, taken, true);
    return ERRNO_SUCCESS;
  };

  const calls = {
    fd_read(descriptor, iovs, count, nread) {
      if (descriptor !== 0) return ERRNO_BADF;
      if (exports.asyncify_get_state() === ASYNCIFY_REWINDING) {
        exports.asyncify_stop_rewind();
        return give(iovs, count, nread, delivered);
      }
      const capacity = buffers(iovs, count).reduce((sum, buffer) => sum + buffer.length, 0);
      const answer = read(capacity);
      if (answer instanceof Uint8Array) return give(iovs, count, nread, answer);
      pending = answer;
      // The stack's record starts afresh for every wait.
      view().setUint32(record, record + 8, true);
      exports.asyncify_start_unwind(record);
      return ERRNO_SUCCESS;
    },
    fd_write(descriptor, iovs, count, nwritten) {
      if (descriptor !== 1 && descriptor !== 2) return ERRNO_BADF;
      let total = 0;
      for (const buffer of buffers(iovs, count)) {
        write(descriptor, buffer.slice());
        total += buffer.length;
      }
      view().setUint32(nwritten, total, true);
      return ERRNO_SUCCESS;
    },
    // All three standard descriptors are the terminal: a character device.
    fd_fdstat_get(descriptor, stat) {
      if (descriptor > 2) return ERRNO_BADF;
      bytes().fill(0, stat, stat + 24);
      view().setUint8(stat, FILETYPE_CHARACTER_DEVICE);
      return ERRNO_SUCCESS;
    },
    fd_seek(descriptor) {
      return descriptor > 2 ? ERRNO_BADF : ERRNO_SPIPE;
    },
    fd_close(descriptor) {
      return descriptor > 2 ? ERRNO_BADF : ERRNO_SUCCESS;
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };
  // Anything else the module imports is refused as not implemented.
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module)) {
    imports[name] ??= {};
    imports[name][field] = calls[field] ?? (() => ERRNO_NOSYS);
  }

  const instance = await WebAssembly.instantiate(module, imports);
  exports = instance.exports;
  // A page of its own, beyond what the program's allocator has taken, for
  // asyncify's record of the stack: its position, then its end.
  const record = exports.memory.grow(1) * PAGE;
  view().setUint32(record + 4, record + PAGE, true);
  for (;;) {
    try {
      exports._start();
    } catch (error) {
      if (error instanceof Exit) return { status: error.status };
      throw error;
    }
    if (exports.asyncify_get_state() !== ASYNCIFY_UNWINDING) return { status: 0 };
    exports.asyncify_stop_unwind();
    const answer = await pending;
    pending = null;
    if (answer === INTERRUPTED) return { interrupted: true };
    delivered = answer;
    exports.asyncify_start_rewind(record);
  }
}

