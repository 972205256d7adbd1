// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { downloadBlob } from "./download";

afterEach(() => vi.useRealTimers());

it("clicks a detached anchor with the file name and revokes its URL 30 seconds later", () => {
  vi.useFakeTimers();
  const blob = new Blob(["x"]);
  URL.createObjectURL = vi.fn(() => "blob:sorvane/1");
  URL.revokeObjectURL = vi.fn();
  const clicked: HTMLAnchorElement[] = [];
  const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push(this);
  });

  downloadBlob(blob, "Sorvane-references-2026-01-02.csv");

  expect(URL.createObjectURL).toHaveBeenCalledWith(blob);
  expect(clicked).toHaveLength(1);
  expect(clicked[0].href).toBe("blob:sorvane/1");
  expect(clicked[0].download).toBe("Sorvane-references-2026-01-02.csv");
  expect(clicked[0].isConnected).toBe(false);
  vi.advanceTimersByTime(29999);
  expect(URL.revokeObjectURL).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:sorvane/1");
  click.mockRestore();
});
