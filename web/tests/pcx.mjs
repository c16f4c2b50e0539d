// Reads the 16-colour, four-plane PCX pictures the screen references are kept in.
export function decodePcx(bytes) {
  const width = bytes.readUInt16LE(8) - bytes.readUInt16LE(4) + 1;
  const height = bytes.readUInt16LE(10) - bytes.readUInt16LE(6) + 1;
  const planes = bytes[65];
  const bytesPerLine = bytes.readUInt16LE(66);
  if (bytes[0] !== 0x0a || bytes[3] !== 1 || planes !== 4) throw new Error('not a four-plane PCX');
  const pixels = new Uint8Array(width * height);
  const line = new Uint8Array(planes * bytesPerLine);
  let at = 128;
  for (let y = 0; y < height; ++y) {
    let filled = 0;
    while (filled < line.length) {
      let value = bytes[at++];
      let run = 1;
      if ((value & 0xc0) === 0xc0) {
        run = value & 0x3f;
        value = bytes[at++];
      }
      while (run-- > 0 && filled < line.length) line[filled++] = value;
    }
    for (let x = 0; x < width; ++x) {
      let index = 0;
      for (let p = 0; p < planes; ++p) {
        if (line[p * bytesPerLine + (x >> 3)] & (0x80 >> (x & 7))) index |= 1 << p;
      }
      pixels[y * width + x] = index;
    }
  }
  return { width, height, pixels };
}

// The program's 16 colours (6-bit components) as the host shows them, 0xRRGGBB.
const programPalette = [
  [0, 0, 0], [0, 0, 42], [0, 42, 0], [44, 44, 44], [39, 0, 0], [20, 30, 30],
  [42, 21, 0], [34, 34, 34], [18, 18, 18], [0, 0, 42], [21, 63, 21], [47, 53, 53],
  [63, 21, 21], [63, 21, 63], [63, 63, 0], [63, 63, 63],
];

export function paletteRgb() {
  return programPalette.map((colour) =>
    colour.reduce((rgb, six) => (rgb << 8) | Math.floor((Math.min(six, 63) * 255 + 31) / 63), 0));
}
