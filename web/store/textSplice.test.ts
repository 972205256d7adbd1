import { expect, it } from "vitest";
import { joinsTo } from "./textSplice";

it.each<[string, string[], string, boolean]>([
  ["the same text in pieces", ['{"a":', "[1,2]", "}"], '{"a":[1,2]}', true],
  ["with empty pieces among them", ["", "𠮷野", "", "家"], "𠮷野家", true],
  ["no pieces for the empty text", [], "", true],
  ["a piece that differs in the middle", ['{"a":', "[1,3]", "}"], '{"a":[1,2]}', false],
  ["pieces that end before the text", ['{"a":', "[1,2]"], '{"a":[1,2]}', false],
  ["pieces that run past the text", ['{"a":', "[1,2]", "}}"], '{"a":[1,2]}', false],
  ["the same characters cut elsewhere", ['{"a":[', "1,2]}"], '{"a":[1,2]}', true],
])("pieces joined against a text: %s", (_, pieces, text, same) => {
  expect(joinsTo(pieces, text)).toBe(same);
});
