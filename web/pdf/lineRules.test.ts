import { describe, expect, it } from "vitest";
import { cleanJournalName } from "./journalName";
import { cleanTitle, isVolumeYearPageLine } from "./lineRules";

describe("journal names", () => {
  it.each([
    ["『社会福祉学』第60巻", "社会福祉学"],
    ["特集 社会 福祉 研究", "社会福祉研究"],
    ["Journal of  Social Work", "Journal of Social Work"],
    ["研究ノート 「教育 学研究」", "教育学研究"],
    ["論文 人文 科学 Review", "人文科学 Review"],
  ])("%s gives %s", (text, journal) => {
    expect(cleanJournalName(text)).toBe(journal);
  });
});

describe("numbering lines", () => {
  it.each([
    ["第12巻", true],
    ["第 3 号", true],
    ["2019 年", true],
    ["pp. 12", true],
    ["p[45]", true],
    ["Group12", true],
    ["第１２巻", false],
    ["令和2年", false],
    ["2019", false],
    ["第12集", false],
  ])("%s → %s", (line, expected) => {
    expect(isVolumeYearPageLine(line)).toBe(expected);
  });
});

describe("title cleaning", () => {
  it("drops spaces next to Japanese characters and keeps those between Latin words", () => {
    expect(cleanTitle("社会 福祉 の 研究 「 地域 」 と Social Work")).toBe("社会福祉の研究「地域」とSocial Work");
  });
});
