// The page's audio thread: plays the stereo frames the game's mixing thread leaves in a ring in the
// game's shared memory (engine/internal/PcmMixer.h, AudioRing, gives the layout). It never waits:
// frames that are not there yet are played as silence and counted.
const WRITE = 0, READ = 1, CAPACITY = 2, RUNNING = 3, AUDIBLE = 4, UNDERRUNS = 5, PLAYED = 6, HEADER_WORDS = 8;

class SpanwiseRingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { memory, block } = options.processorOptions;
    this.header = new Int32Array(memory, block, HEADER_WORDS);
    this.capacity = Atomics.load(this.header, CAPACITY);
    this.frames = new Float32Array(memory, block + HEADER_WORDS * 4, this.capacity * 2);
    Atomics.store(this.header, RUNNING, 1);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const header = this.header, frames = this.frames, mask = this.capacity - 1, n = left.length;
    const read = Atomics.load(header, READ);
    // Counters run modulo 2^32: the unsigned difference is the fill.
    const take = Math.min(n, (Atomics.load(header, WRITE) - read) >>> 0);
    let audible = 0;
    for (let i = 0; i < take; ++i) {
      const at = ((read + i) & mask) * 2;
      const l = frames[at], r = frames[at + 1];
      left[i] = l;
      right[i] = r;
      if (l !== 0) ++audible;
      if (r !== 0) ++audible;
    }
    left.fill(0, take);
    right.fill(0, take);
    Atomics.store(header, READ, (read + take) | 0);
    if (audible) Atomics.add(header, AUDIBLE, audible);
    if (take < n) Atomics.add(header, UNDERRUNS, n - take);
    Atomics.add(header, PLAYED, n);
    return true;
  }
}

registerProcessor('spanwise-ring-player', SpanwiseRingPlayer);
