// The home-screen icons: the Grindle of the icon sheet, scaled by whole pixels, on the
// board's grey, as the desktop icon is drawn.   node make_icons.mjs icons.pcx OUT_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { decodePcx, paletteRgb } from './tests/pcx.mjs';

const iconSize = 17;  // one picture of the sheet
const boardColour = 3;
const sizes = [192, 512];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, indexAt) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per index
  header[9] = 3;  // palette colour
  const palette = Buffer.alloc(16 * 3);
  paletteRgb().forEach((rgb, i) => palette.writeUIntBE(rgb, 3 * i, 3));
  const rows = Buffer.alloc(size * (size + 1));
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) rows[y * (size + 1) + 1 + x] = indexAt(x, y);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('PLTE', palette), chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0))]);
}

const [sheetPath, outDir] = process.argv.slice(2);
const sheet = decodePcx(readFileSync(sheetPath));
for (const size of sizes) {
  const scale = Math.floor(size * 0.8 / iconSize);
  const offset = Math.floor((size - iconSize * scale) / 2);
  writeFileSync(join(outDir, `icon-${size}.png`), png(size, (x, y) => {
    const sx = Math.floor((x - offset) / scale);
    const sy = Math.floor((y - offset) / scale);
    if (sx < 0 || sy < 0 || sx >= iconSize || sy >= iconSize) return boardColour;
    return sheet.pixels[sy * sheet.width + sx];
  }));
}
