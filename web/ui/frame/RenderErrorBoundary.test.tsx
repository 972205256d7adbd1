// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { stateStorageKey } from "../../store/appState";
import { App } from "../App";
import { entry } from "../testing/fixtures";
import { RenderErrorBoundary } from "./RenderErrorBoundary";

vi.mock("../root/operations", () => ({ bindOperations: () => ({}), scheduleBackup: () => () => {} }));

let explode: () => void = () => {};
function FailsOnDemand() {
  const [failing, setFailing] = useState(false);
  explode = () => setFailing(true);
  if (failing) throw new TypeError("a.localeCompare is not a function");
  return null;
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  consoleError.mockRestore();
});

it("shows the failure in place of the whole interface, with a reload, and saves nothing more", () => {
  localStorage.setItem(stateStorageKey, JSON.stringify({ references: [entry({ id: "x", title: "既存の文献" })] }));
  const reload = vi.fn();
  render(
    <RenderErrorBoundary reload={reload}>
      <App />
      <FailsOnDemand />
    </RenderErrorBoundary>,
  );
  expect(screen.getByText("既存の文献")).toBeTruthy();
  const stored = { ...localStorage };
  expect(stored).toHaveProperty(stateStorageKey);

  act(() => explode());

  expect(screen.queryByText("既存の文献")).toBeNull();
  expect(screen.getByRole("alert").textContent).toContain("a.localeCompare is not a function");
  expect(screen.getByRole("heading").textContent).toBe("画面を表示できませんでした");
  fireEvent.click(screen.getByRole("button", { name: "再読み込み" }));
  expect(reload).toHaveBeenCalledTimes(1);
  expect({ ...localStorage }).toEqual(stored);
});
