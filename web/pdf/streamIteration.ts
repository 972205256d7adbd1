// This WebKit's streams cannot be read with `for await`, which the PDF library relies on in the
// page and in its worker; give them the standard async iterator over a reader.
type IterableStreamPrototype = {
  getReader(): ReadableStreamDefaultReader<unknown>;
  values?: unknown;
  [Symbol.asyncIterator]?: unknown;
};

export function addStreamIteration(prototype: IterableStreamPrototype): void {
  if (typeof prototype[Symbol.asyncIterator] === "function") return;
  function values(this: ReadableStream<unknown>, options: { preventCancel?: boolean } = {}) {
    const reader = this.getReader();
    const iterator = {
      async next() {
        const result = await reader.read();
        if (result.done) reader.releaseLock();
        return result;
      },
      async return(value?: unknown) {
        const cancelled = options.preventCancel ? undefined : reader.cancel(value);
        reader.releaseLock();
        await cancelled;
        return { done: true, value };
      },
      [Symbol.asyncIterator]() {
        return iterator;
      },
    };
    return iterator;
  }
  Object.defineProperty(prototype, "values", { value: values, configurable: true, writable: true });
  Object.defineProperty(prototype, Symbol.asyncIterator, { value: values, configurable: true, writable: true });
}

if (typeof ReadableStream !== "undefined") addStreamIteration(ReadableStream.prototype as unknown as IterableStreamPrototype);
