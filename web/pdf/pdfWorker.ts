// The PDF library's worker, started only after streams can be iterated.
import "./streamIteration";
import "pdfjs-dist/build/pdf.worker.min.mjs";
