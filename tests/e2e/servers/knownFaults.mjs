// Interface faults that stop whole journeys in the real application. A test that depends on one
// runs as a to-do: its failures are reported without failing the run, and it passes again, as
// to-do, once the fault is mended; then the mark is to be removed.

// Reading a PDF's text fails in the application's WebKit, which cannot iterate a ReadableStream
// with for await (the import ends with the toast "undefined is not a function (near '...e of t...')").
export const pdfReadingFault = "PDF text reading: ReadableStream is not async-iterable in this WebKit";
