// Imports point inwards: screens use operations and domain code, never the other way, and
// feature folders reach only the shared kernel and the helpers they are allowed.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const web = resolve(__dirname, "../../web");

const allowed: Record<string, string[]> = {
  store: ["store"],
  citation: ["store", "citation"],
  lookup: ["store", "citation", "lookup"],
  pdf: ["store", "lookup", "pdf"],
  urlimport: ["store", "lookup", "urlimport"],
  backup: ["store", "citation", "backup"],
};

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

function importTargets(text: string, file: string): string[] {
  const specifiers = [...text.matchAll(/(?:import|export)[^'"]*?from\s*["']([^"']+)["']|import\(\s*["']([^"']+)["']\s*\)/g)]
    .map((match) => match[1] ?? match[2])
    .filter((specifier) => specifier.startsWith("."));
  return specifiers.map((specifier) => relative(web, resolve(dirname(file), specifier)));
}

function localImports(file: string): string[] {
  return importTargets(readFileSync(file, "utf8"), file);
}

describe("web layers", () => {
  for (const [feature, reachable] of Object.entries(allowed)) {
    it(`${feature}/ imports only ${reachable.join(", ")}`, () => {
      const violations = sourceFiles(join(web, feature)).flatMap((file) =>
        localImports(file)
          .filter((target) => !reachable.includes(target.split("/")[0]))
          .map((target) => `${relative(web, file)} -> ${target}`),
      );
      expect(violations).toEqual([]);
    });
  }

  it("the import scanner sees plain, type-only, re-exported and dynamic imports", () => {
    const text = [
      'import { a } from "../store/types";',
      'import type { B } from "../citation/render";',
      'export { c } from "./local";',
      'const d = await import("../ui/App");',
      'import e from "react";',
    ].join("\n");
    expect(importTargets(text, join(web, "lookup", "x.ts"))).toEqual([
      "store/types",
      "citation/render",
      "lookup/local",
      "ui/App",
    ]);
  });
});
