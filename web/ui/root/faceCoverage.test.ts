import { describe, expect, it } from "vitest";
import { createFaceCoverage, unicodeRanges } from "./faceCoverage";

describe("unicodeRanges", () => {
  it.each<[string, Array<[number, number]>]>([
    ["U+20", [[0x20, 0x20]]],
    ["U+0-FF, U+131", [[0, 0xff], [0x131, 0x131]]],
    ["u+3041-307f,U+25EE8", [[0x3041, 0x307f], [0x25ee8, 0x25ee8]]],
    ["U+4E??", [[0x4e00, 0x4eff]]],
    ["", []],
    ["U+XYZ, U+30A0", [[0x30a0, 0x30a0]]],
  ])("%j", (value, ranges) => {
    expect(unicodeRanges(value)).toEqual(ranges);
  });
});

describe("face coverage", () => {
  const faces = [
    { face: "latin 400", ranges: unicodeRanges("U+0-FF") },
    { face: "latin 700", ranges: unicodeRanges("U+0-FF") },
    { face: "kana 400", ranges: unicodeRanges("U+3041-3096") },
    { face: "rare 400", ranges: unicodeRanges("U+8E85, U+8E91") },
    { face: "wide 400", ranges: unicodeRanges("U+20000-2FFFF") },
  ];

  it("hands out each face a text needs once, the weights of one subset together", () => {
    const cover = createFaceCoverage(faces);
    expect(cover("")).toEqual([]);
    expect(cover("Ab")).toEqual(["latin 400", "latin 700"]);
    expect(cover("あb躑")).toEqual(["kana 400", "rare 400"]);
    expect(cover("躅あ")).toEqual([]);
    // Beyond the basic plane, and in a range too wide to spell out.
    expect(cover("𠮷")).toEqual(["wide 400"]);
    expect(cover("漢")).toEqual([]);
  });
});
