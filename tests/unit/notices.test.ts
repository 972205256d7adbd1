// Everything the interface ships is named in the notices that go with the program.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const root = resolve(__dirname, "../..");
const notices = readFileSync(resolve(root, "THIRD-PARTY-NOTICES.md"), "utf8");
const manifest = JSON.parse(readFileSync(resolve(root, "package.json"), "utf8")) as { dependencies: Record<string, string> };

describe("third-party notices", () => {
  it.each(Object.keys(manifest.dependencies))("name the shipped package %s", (name) => {
    expect(notices).toContain(`\`${name}\``);
  });
});
