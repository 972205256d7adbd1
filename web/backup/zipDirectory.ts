// Reads a ZIP archive's central directory and finds each entry's data, slice by slice from the Blob,
// so that an archive far larger than any one buffer can be read.

/** The file is no ZIP archive, or its directory is unreadable. */
export class NotAZipError extends Error {}
/** The entry's local header disagrees with the directory or lies outside the file. */
export class DamagedEntryError extends Error {}

export interface DirectoryEntry {
  name: string;
  nameBytes: Uint8Array;
  flags: number;
  method: number;
  crc32: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

const endSignature = 0x06054b50;
const zip64LocatorSignature = 0x07064b50;
const zip64EndSignature = 0x06064b50;
const centralSignature = 0x02014b50;
const localSignature = 0x04034b50;
const endRecordBytes = 22;
const longestComment = 0xffff;
const largestDirectory = 256 * 1024 * 1024;

async function bytesAt(file: Blob, start: number, length: number): Promise<DataView> {
  if (start < 0 || start + length > file.size) throw new NotAZipError();
  return new DataView(await file.slice(start, start + length).arrayBuffer());
}

function u64(view: DataView, at: number): number {
  const value = view.getBigUint64(at, true);
  if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw new NotAZipError();
  return Number(value);
}

interface DirectoryPlace {
  count: number;
  offset: number;
  size: number;
}

async function directoryPlace(file: Blob): Promise<DirectoryPlace> {
  const tailStart = Math.max(0, file.size - endRecordBytes - longestComment);
  const tail = await bytesAt(file, tailStart, file.size - tailStart);
  let at = tail.byteLength - endRecordBytes;
  while (at >= 0 && tail.getUint32(at, true) !== endSignature) at -= 1;
  if (at < 0) throw new NotAZipError();
  const place = { count: tail.getUint16(at + 10, true), size: tail.getUint32(at + 12, true), offset: tail.getUint32(at + 16, true) };
  const endOffset = tailStart + at;
  const wide = place.count === 0xffff || place.size === 0xffffffff || place.offset === 0xffffffff;
  if (!wide || endOffset < 20) return place;
  const locator = await bytesAt(file, endOffset - 20, 20);
  if (locator.getUint32(0, true) !== zip64LocatorSignature) return place;
  const zip64End = await bytesAt(file, u64(locator, 8), 56);
  if (zip64End.getUint32(0, true) !== zip64EndSignature) throw new NotAZipError();
  return { count: u64(zip64End, 32), size: u64(zip64End, 40), offset: u64(zip64End, 48) };
}

// The ZIP64 extra field holds, in this order, whichever of the three values did not fit.
function applyZip64(entry: DirectoryEntry, extra: DataView): void {
  let at = 0;
  while (at + 4 <= extra.byteLength) {
    const id = extra.getUint16(at, true);
    const length = extra.getUint16(at + 2, true);
    if (id === 0x0001) {
      let field = at + 4;
      const take = (): number => {
        if (field + 8 > at + 4 + length || field + 8 > extra.byteLength) throw new NotAZipError();
        const value = u64(extra, field);
        field += 8;
        return value;
      };
      if (entry.size === 0xffffffff) entry.size = take();
      if (entry.compressedSize === 0xffffffff) entry.compressedSize = take();
      if (entry.localOffset === 0xffffffff) entry.localOffset = take();
      return;
    }
    at += 4 + length;
  }
}

/** Every entry the archive's central directory lists, in its order. */
export async function readZipDirectory(file: Blob): Promise<DirectoryEntry[]> {
  const place = await directoryPlace(file);
  if (place.size > largestDirectory) throw new NotAZipError();
  const view = await bytesAt(file, place.offset, place.size);
  const bytes = new Uint8Array(view.buffer);
  const decoder = new TextDecoder("utf-8");
  const entries: DirectoryEntry[] = [];
  let at = 0;
  for (let n = 0; n < place.count; n += 1) {
    if (at + 46 > view.byteLength || view.getUint32(at, true) !== centralSignature) throw new NotAZipError();
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    if (at + 46 + nameLength + extraLength + commentLength > view.byteLength) throw new NotAZipError();
    const nameBytes = bytes.slice(at + 46, at + 46 + nameLength);
    const entry: DirectoryEntry = {
      name: decoder.decode(nameBytes),
      nameBytes,
      flags: view.getUint16(at + 8, true),
      method: view.getUint16(at + 10, true),
      crc32: view.getUint32(at + 16, true),
      compressedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      localOffset: view.getUint32(at + 42, true),
    };
    applyZip64(entry, new DataView(view.buffer, at + 46 + nameLength, extraLength));
    entries.push(entry);
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** The entry's stored bytes; its local header must name it as the directory does. */
export async function entryData(file: Blob, entry: DirectoryEntry): Promise<Blob> {
  let header: DataView;
  try {
    header = await bytesAt(file, entry.localOffset, 30);
  } catch {
    throw new DamagedEntryError();
  }
  const nameLength = header.getUint16(26, true);
  const extraLength = header.getUint16(28, true);
  const start = entry.localOffset + 30 + nameLength + extraLength;
  if (header.getUint32(0, true) !== localSignature || start + entry.compressedSize > file.size) throw new DamagedEntryError();
  const localName = new Uint8Array(await file.slice(entry.localOffset + 30, entry.localOffset + 30 + nameLength).arrayBuffer());
  if (localName.length !== entry.nameBytes.length || localName.some((byte, i) => byte !== entry.nameBytes[i])) {
    throw new DamagedEntryError();
  }
  return file.slice(start, start + entry.compressedSize);
}
