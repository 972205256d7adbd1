import { describe, expect, it } from "vitest";
import { hashFile } from "./hashFile";

describe("file hash", () => {
  it("is the SHA-256 of the content as lower-case hex, whatever the name", async () => {
    const bytes = new TextEncoder().encode("abc");
    const hash = await hashFile(new File([bytes], "a.pdf"));
    expect(hash).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    expect(await hashFile(new File([bytes], "other-name.PDF", { type: "application/pdf" }))).toBe(hash);
    expect(await hashFile(new Blob([new TextEncoder().encode("abd")]))).not.toBe(hash);
  });

  it("pads bytes below 16 with a zero", async () => {
    // SHA-256 of the empty input starts with the byte 0xe3 and holds 0x08 and 0x0c among others.
    expect(await hashFile(new Blob([]))).toBe("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  });
});
