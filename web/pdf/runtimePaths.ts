// Where the interface's own origin serves the files that the PDF reader and the OCR engine
// load at run time; the build copies them there (web/build/runtimeAssets.ts).
export const CMAP_PATH = "/cmaps/";
export const STANDARD_FONT_PATH = "/standard_fonts/";
export const PDF_DECODER_PATH = "/wasm/";
export const ICC_PROFILE_PATH = "/iccs/";
export const OCR_WORKER_PATH = "/tesseract/worker.min.js";
export const OCR_CORE_PATH = "/tesseract/core";
export const OCR_LANGUAGE_PATH = "/tesseract/lang";
