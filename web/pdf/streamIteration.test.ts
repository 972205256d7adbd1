import { describe, expect, it } from "vitest";
import { addStreamIteration } from "./streamIteration";

// A stream whose prototype lacks iteration, as in the application's web view.
function bareStream(chunks: string[]) {
  const stream = new ReadableStream<string>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
  const prototype = { getReader: ReadableStream.prototype.getReader } as Parameters<typeof addStreamIteration>[0];
  Object.defineProperty(prototype, "locked", Object.getOwnPropertyDescriptor(ReadableStream.prototype, "locked")!);
  addStreamIteration(prototype);
  Object.setPrototypeOf(stream, prototype);
  return stream as unknown as AsyncIterable<string> & { locked: boolean };
}

describe("stream iteration for web views without it", () => {
  it("reads every chunk in order and releases the reader at the end", async () => {
    const stream = bareStream(["a", "b", "c"]);
    const seen: string[] = [];
    for await (const chunk of stream) seen.push(chunk);
    expect(seen).toEqual(["a", "b", "c"]);
    expect(stream.locked).toBe(false);
  });

  it("cancels the stream when the loop stops early", async () => {
    const stream = bareStream(["a", "b"]);
    for await (const chunk of stream) {
      expect(chunk).toBe("a");
      break;
    }
    expect(stream.locked).toBe(false);
  });

  it("leaves a prototype that already iterates alone", () => {
    const own = async function* () {};
    const prototype = { getReader: () => undefined as never, [Symbol.asyncIterator]: own };
    addStreamIteration(prototype);
    expect(prototype[Symbol.asyncIterator]).toBe(own);
  });
});
