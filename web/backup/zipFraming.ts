// The ZIP headers around entries whose data is already compressed. Cached DEFLATE bytes stay Blobs
// backed by the browser's own files, so the archive is a Blob of parts and never a copy in memory;
// the streaming ZIP libraries want the data pushed through them as bytes, which this rules out.

export const methodStored = 0;
export const methodDeflated = 8;

const utf8NameFlag = 0x0800;
const versionMadeBy = 0x0314; // Unix, ZIP format 2.0
const versionDefault = 20;
const versionZip64 = 45;
const fits32 = 0xffffffff;
const fits16 = 0xffff;
const directoryAttributes = 0x41ed0010; // drwxr-xr-x with the MS-DOS directory bit
const fileAttributes = 0x81a40000; // -rw-r--r--

export interface ArchiveEntry {
  name: string;
  method: typeof methodStored | typeof methodDeflated;
  crc32: number;
  size: number;
  compressedSize: number;
  data: Blob;
}

interface Written {
  entry: ArchiveEntry;
  nameBytes: Uint8Array;
  offset: number;
}

class ByteWriter {
  readonly bytes: Uint8Array<ArrayBuffer>;
  private readonly view: DataView;
  private at = 0;

  constructor(length: number) {
    this.bytes = new Uint8Array(length);
    this.view = new DataView(this.bytes.buffer);
  }

  u16(value: number): this {
    this.view.setUint16(this.at, value, true);
    this.at += 2;
    return this;
  }

  u32(value: number): this {
    this.view.setUint32(this.at, value >>> 0, true);
    this.at += 4;
    return this;
  }

  u64(value: number): this {
    this.view.setBigUint64(this.at, BigInt(value), true);
    this.at += 8;
    return this;
  }

  raw(bytes: Uint8Array): this {
    this.bytes.set(bytes, this.at);
    this.at += bytes.length;
    return this;
  }
}

function dosDateTime(date: Date): { time: number; date: number } {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// Sizes of 4 GiB and more, and offsets past 4 GiB, go into the ZIP64 extra field.
function zip64Extra(values: number[]): Uint8Array {
  if (values.length === 0) return new Uint8Array();
  const writer = new ByteWriter(4 + 8 * values.length).u16(0x0001).u16(8 * values.length);
  for (const value of values) writer.u64(value);
  return writer.bytes;
}

function localHeader(entry: ArchiveEntry, nameBytes: Uint8Array, stamp: { time: number; date: number }): Uint8Array {
  const large = entry.size >= fits32 || entry.compressedSize >= fits32;
  const extra = zip64Extra(large ? [entry.size, entry.compressedSize] : []);
  return new ByteWriter(30 + nameBytes.length + extra.length)
    .u32(0x04034b50)
    .u16(large ? versionZip64 : versionDefault)
    .u16(utf8NameFlag)
    .u16(entry.method)
    .u16(stamp.time)
    .u16(stamp.date)
    .u32(entry.crc32)
    .u32(large ? fits32 : entry.compressedSize)
    .u32(large ? fits32 : entry.size)
    .u16(nameBytes.length)
    .u16(extra.length)
    .raw(nameBytes)
    .raw(extra).bytes;
}

function centralHeader(written: Written, stamp: { time: number; date: number }): Uint8Array {
  const { entry, nameBytes, offset } = written;
  const wide = [entry.size, entry.compressedSize, offset].map((value) => value >= fits32);
  const extra = zip64Extra([entry.size, entry.compressedSize, offset].filter((_, i) => wide[i]));
  return new ByteWriter(46 + nameBytes.length + extra.length)
    .u32(0x02014b50)
    .u16(versionMadeBy)
    .u16(extra.length > 0 ? versionZip64 : versionDefault)
    .u16(utf8NameFlag)
    .u16(entry.method)
    .u16(stamp.time)
    .u16(stamp.date)
    .u32(entry.crc32)
    .u32(wide[1] ? fits32 : entry.compressedSize)
    .u32(wide[0] ? fits32 : entry.size)
    .u16(nameBytes.length)
    .u16(extra.length)
    .u16(0)
    .u16(0)
    .u16(0)
    .u32(entry.name.endsWith("/") ? directoryAttributes : fileAttributes)
    .u32(wide[2] ? fits32 : offset)
    .raw(nameBytes)
    .raw(extra).bytes;
}

function endRecords(count: number, directoryOffset: number, directorySize: number): Uint8Array[] {
  const needsZip64 = count >= fits16 || directoryOffset >= fits32 || directorySize >= fits32;
  const end = new ByteWriter(22)
    .u32(0x06054b50)
    .u16(0)
    .u16(0)
    .u16(needsZip64 ? fits16 : count)
    .u16(needsZip64 ? fits16 : count)
    .u32(needsZip64 ? fits32 : directorySize)
    .u32(needsZip64 ? fits32 : directoryOffset)
    .u16(0).bytes;
  if (!needsZip64) return [end];
  const zip64EndOffset = directoryOffset + directorySize;
  const zip64End = new ByteWriter(56)
    .u32(0x06064b50)
    .u64(44)
    .u16(versionMadeBy)
    .u16(versionZip64)
    .u32(0)
    .u32(0)
    .u64(count)
    .u64(count)
    .u64(directorySize)
    .u64(directoryOffset).bytes;
  const locator = new ByteWriter(20).u32(0x07064b50).u32(0).u64(zip64EndOffset).u32(1).bytes;
  return [zip64End, locator, end];
}

/**
 * The archive of the entries in their order as its pieces: header bytes, and each entry's data Blob
 * as it was given, so that a Blob of them is the archive without a copy of the data in memory.
 */
export function zipParts(entries: ArchiveEntry[], now: Date): Array<Uint8Array<ArrayBuffer> | Blob> {
  const stamp = dosDateTime(now);
  const encoder = new TextEncoder();
  const parts: Array<Uint8Array<ArrayBuffer> | Blob> = [];
  const written: Written[] = [];
  let offset = 0;
  for (const entry of entries) {
    const nameBytes = encoder.encode(entry.name);
    const header = localHeader(entry, nameBytes, stamp);
    written.push({ entry, nameBytes, offset });
    parts.push(header as Uint8Array<ArrayBuffer>, entry.data);
    offset += header.length + entry.compressedSize;
  }
  let directorySize = 0;
  for (const item of written) {
    const header = centralHeader(item, stamp);
    parts.push(header as Uint8Array<ArrayBuffer>);
    directorySize += header.length;
  }
  parts.push(...(endRecords(written.length, offset, directorySize) as Uint8Array<ArrayBuffer>[]));
  return parts;
}
