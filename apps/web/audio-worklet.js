// The page's audio output on the audio thread: plays the samples that page.js renders from the
// program's speaker, and asks for the next ones before those it holds run out. The program
// lives on the page's thread, so the samples come through the port, a chunk at a time.
class ZarvoniSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunk = options.processorOptions.chunk;
    this.ahead = options.processorOptions.ahead;  // samples held or asked for, at least
    this.chunks = [];
    this.offset = 0;  // into the first chunk
    this.held = 0;
    this.asked = 0;
    this.port.onmessage = (e) => {
      this.chunks.push(e.data);
      this.held += e.data.length;
      this.asked -= e.data.length;
    };
    this.ask();
  }

  ask() {
    for (; this.held + this.asked < this.ahead; this.asked += this.chunk) this.port.postMessage(this.chunk);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    // What the page has not rendered in time is silence: the voice goes on where it stopped.
    for (let i = 0; i < out.length && this.chunks.length;) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - i, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.held -= n;
      if (this.offset == chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    this.ask();
    return true;
  }
}

registerProcessor('zarvoni-speaker', ZarvoniSpeaker);
