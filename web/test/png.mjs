// Just enough PNG for the browser test: reads the 8-bit RGB or RGBA pictures SDL_image writes and writes
// RGBA ones, so two captures can be put side by side and compared.
import { deflateSync, inflateSync } from "node:zlib";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/// { width, height, rgba: Buffer } of a non-interlaced 8-bit RGB or RGBA PNG.
export function readPng(file) {
  if (!file.subarray(0, 8).equals(SIGNATURE)) throw new Error("not a PNG");
  let width = 0, height = 0, type = 0;
  const data = [];
  for (let at = 8; at < file.length; ) {
    const length = file.readUInt32BE(at);
    const kind = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error("unsupported PNG");
    } else if (kind === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const stride = width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      const add = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      line[x] = (line[x] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) {
        rgba[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 0xff;
      }
    }
    previous = line;
  }
  return { width, height, rgba };
}

function chunk(kind, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(kind, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

let table = null;
function crc32(bytes) {
  if (!table) {
    table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (const byte of bytes) crc = table[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/// An RGBA PNG file of a picture.
export function writePng({ width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([SIGNATURE, chunk("IHDR", header), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

/// Two pictures of one size side by side with a grey gap, and the share of `block` x `block` squares whose
/// average colour differs by more than `tolerance` in some channel (edges drawn by WebGL and by SDL's
/// software renderer differ pixel by pixel; a missing, moved or wrongly coloured object changes squares).
export function sideBySide(left, right, block, tolerance) {
  if (left.width !== right.width || left.height !== right.height) throw new Error("the pictures differ in size");
  const gap = 12;
  const width = left.width * 2 + gap;
  const rgba = Buffer.alloc(width * left.height * 4, 0x40);
  for (let y = 0; y < left.height; ++y) {
    const row = y * left.width * 4;
    left.rgba.copy(rgba, y * width * 4, row, row + left.width * 4);
    right.rgba.copy(rgba, (y * width + left.width + gap) * 4, row, row + left.width * 4);
  }
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 0xff;
  const columns = Math.floor(left.width / block);
  const rows = Math.floor(left.height / block);
  let differing = 0;
  for (let by = 0; by < rows; ++by) {
    for (let bx = 0; bx < columns; ++bx) {
      const sum = [0, 0, 0];
      for (let y = by * block; y < (by + 1) * block; ++y) {
        for (let x = bx * block; x < (bx + 1) * block; ++x) {
          const at = (y * left.width + x) * 4;
          for (let k = 0; k < 3; ++k) sum[k] += left.rgba[at + k] - right.rgba[at + k];
        }
      }
      if (Math.max(...sum.map((v) => Math.abs(v) / (block * block))) > tolerance) ++differing;
    }
  }
  return { picture: { width, height: left.height, rgba }, differingShare: differing / (columns * rows) };
}
