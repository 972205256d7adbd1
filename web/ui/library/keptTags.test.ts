import { expect, it } from "vitest";
import { entry } from "../testing/fixtures";
import { keptTagsOf } from "./keptTags";

it("hands back the same tags while every entry keeps its tag list, and works them out anew when one changes", () => {
  const library = [entry({ id: "a", tags: ["近世", "史料"] }), entry({ id: "b", tags: ["史料"] })];
  const tags = keptTagsOf(library);
  expect(tags).toEqual(["史料", "近世"]);
  // A memo edit, then the same library seen again after a return to the screen.
  const memoEdited = [{ ...library[0], memo: "メモ" }, library[1]];
  expect(keptTagsOf(memoEdited)).toBe(tags);
  expect(keptTagsOf(memoEdited)).toBe(tags);
  const retagged = [memoEdited[0], { ...memoEdited[1], tags: ["民俗"] }];
  expect(keptTagsOf(retagged)).toEqual(["史料", "民俗", "近世"]);
  expect(keptTagsOf(retagged.slice(0, 1))).toEqual(["史料", "近世"]);
});
