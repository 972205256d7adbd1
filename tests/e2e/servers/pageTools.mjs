// What the journeys do to the interface and read back from it, on top of the WebDriver client.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { queryDatabase } from "../sqlite.mjs";
import { ELEMENT, launchApp } from "../webdriver.mjs";

export const stateKey = "sorvane-meridane-quorvel-v1";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function elementId(app, selector) {
  const found = await app.call("POST", "/element", { using: "css selector", value: selector });
  return found[ELEMENT];
}

/**
 * Clicks the element through WebDriver, as a pointer would. A toast may lie over it for a moment;
 * the click then waits for the toast to go, as a user would.
 */
export async function click(app, selector, timeout = 4000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      await app.call("POST", `/element/${await elementId(app, selector)}/click`, {});
      return;
    } catch (error) {
      if (error.webdriver?.error !== "element click intercepted" || Date.now() > deadline) throw error;
      await sleep(250);
    }
  }
}

/** Types into the element through WebDriver, key by key. */
export async function type(app, selector, text) {
  await app.call("POST", `/element/${await elementId(app, selector)}/value`, { text });
}

/**
 * Keeps every toast and busy text the page shows, since toasts vanish after a few seconds, and
 * records clipboard writes instead of touching the desktop's clipboard.
 */
export function watchPage(app) {
  return app.execute(() => {
    if (window.__e2e) return true;
    const seen = { toasts: [], busy: [], copied: [], blocked: [] };
    window.__e2e = seen;
    document.addEventListener("securitypolicyviolation", (event) => seen.blocked.push(`${event.effectiveDirective} ${event.blockedURI}`));
    const note = (list, text) => {
      if (text && list[list.length - 1] !== text) list.push(text);
    };
    new MutationObserver(() => {
      for (const toast of document.querySelectorAll(".toast")) note(seen.toasts, toast.textContent.trim());
      for (const busy of document.querySelectorAll(".busy b")) note(seen.busy, busy.textContent.trim());
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    const clipboard = navigator.clipboard ?? {};
    Object.defineProperty(clipboard, "writeText", { value: async (text) => void seen.copied.push(text), configurable: true });
    if (!navigator.clipboard) Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
    return true;
  });
}

export function seen(app) {
  return app.execute(() => window.__e2e);
}

export async function waitForToast(app, text, timeout = 15000) {
  try {
    await app.waitFor((wanted) => window.__e2e.toasts.includes(wanted), { args: [text], timeout });
  } catch (error) {
    const { toasts, busy } = await seen(app);
    throw new Error(`no toast ${text}; toasts: ${toasts.join(" | ")}; busy texts: ${busy.join(" | ")}`, { cause: error });
  }
}

/**
 * Clicks, through WebDriver, the first element matching the selector whose text contains `text`,
 * or the element matching `inner` within it.
 */
export async function clickText(app, selector, text, inner = "") {
  const marked = await app.execute(
    (selector, text, inner) => {
      for (const old of document.querySelectorAll("[data-e2e-target]")) old.removeAttribute("data-e2e-target");
      const found = [...document.querySelectorAll(selector)].find((node) => node.textContent.includes(text));
      const element = found && inner ? found.querySelector(inner) : found;
      if (!element) return false;
      element.setAttribute("data-e2e-target", "1");
      return true;
    },
    selector,
    text,
    inner,
  );
  if (!marked) throw new Error(`no ${selector} ${inner} containing ${text}`);
  await click(app, "[data-e2e-target]");
}

/** Makes an entry by hand with only its title typed in, and returns to the library. */
export async function addEntryByHand(app, title) {
  await clickText(app, ".libraryHeader button", "手入力で新規作成");
  await app.waitFor(() => document.querySelector(".formgrid") !== null);
  await type(app, ".formgrid label.wide input", title);
  await app.waitFor((title) => document.querySelector(".pageHeader h1")?.textContent === title, { args: [title] });
  await clickText(app, ".pageHeader .back", "文献ライブラリ");
  await app.waitFor(() => document.querySelector(".libraryHeader") !== null);
}

/** Picks an option of a select, by its visible text, as a user would (React hears the change). */
export async function chooseOption(app, selector, label) {
  const chosen = await app.execute(
    (selector, label) => {
      const select = document.querySelector(selector);
      const option = select && [...select.options].find((item) => item.textContent.includes(label));
      if (!option) return false;
      const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      setValue.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    },
    selector,
    label,
  );
  if (!chosen) throw new Error(`no option ${label} in ${selector}`);
}

/** Empties a field and types new text into it. */
export async function retype(app, selector, text) {
  const id = await elementId(app, selector);
  await app.call("POST", `/element/${id}/clear`, {});
  await app.call("POST", `/element/${id}/value`, { text });
}

/** Drops files on the element as the desktop would: a drop event carrying File objects. */
export async function dropFiles(app, selector, paths) {
  const files = paths.map((path) => ({ name: path.split("/").pop(), data: readFileSync(path).toString("base64") }));
  await app.execute(
    (selector, files) => {
      const transfer = new DataTransfer();
      for (const file of files) {
        const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], file.name, { type: "application/pdf" }));
      }
      const target = document.querySelector(selector);
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
      return true;
    },
    selector,
    files,
  );
}

/** Hands a file to a hidden file input, as the file chooser would. */
export async function chooseFile(app, selector, name, bytes, type) {
  await app.execute(
    (selector, name, data, type) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name, { type }));
      const input = document.querySelector(selector);
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    },
    selector,
    name,
    Buffer.from(bytes).toString("base64"),
    type,
  );
}

/**
 * The stored state document, as local storage holds it. A change is saved in the task after the
 * frame that draws it (or 200 ms later without a frame), so the read waits that long first.
 */
export async function storedState(app) {
  const text = await app.executeAsync(async (key) => {
    for (let frame = 0; frame < 2; frame++) await new Promise((drawn) => requestAnimationFrame(drawn));
    await new Promise((waited) => setTimeout(waited, 250));
    return localStorage.getItem(key);
  }, stateKey);
  return text === null ? null : JSON.parse(text);
}

/** Waits until the database row holds exactly the local-storage text, and returns that text. */
export async function waitForMirror(app, folders, timeout = 10000) {
  const file = join(folders.config, "sorvane.db");
  const deadline = Date.now() + timeout;
  let row;
  let stored;
  for (;;) {
    stored = await app.execute((key) => localStorage.getItem(key), stateKey);
    try {
      row = queryDatabase(file, "SELECT value FROM app_settings WHERE key = 'application_state'")[0]?.[0];
    } catch {
      row = undefined;
    }
    if (row === stored) return stored;
    if (Date.now() > deadline) throw new Error(`database row differs from local storage:\n${row}\n---\n${stored}`);
    await sleep(200);
  }
}

/** Ends the session and makes sure its driver is gone, so nothing keeps the test process alive. */
export async function stopApp(app) {
  if (!app) return;
  let blocked = [];
  try {
    blocked = (await seen(app))?.blocked ?? [];
  } catch {
    // the program is already gone (a test killed it): there is nothing left to read
  }
  await app.quit();
  // The journeys run under the interface's content security policy: nothing they need is blocked.
  if (blocked.length > 0) throw new Error(`the content security policy blocked: ${blocked.join(" | ")}`);
}

/** Closes the application and starts it again on the same folders. */
export async function restart(app, folders, extraArgs = []) {
  await stopApp(app);
  // Local storage reaches the disk a moment after it is written.
  await sleep(1500);
  return startApp(folders, extraArgs);
}

/** Starts the application and waits until the start-up check of the stored state has ended. */
export async function startApp(folders, extraArgs = []) {
  const app = await launchApp({ folders, extraArgs });
  await app.waitFor(() => document.querySelector(".libraryHeader") !== null && document.querySelector(".busy") === null);
  await watchPage(app);
  return app;
}

/** The process ids of the test hosts running on this profile, found through their command lines. */
export function hostProcessIds(folders) {
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let args;
    try {
      args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
    } catch {
      continue;
    }
    if (args[0].endsWith("sorvane-test-host") && args.includes(folders.profile)) found.push(Number(name));
  }
  return found;
}

/** The process id of the test host running on this profile. */
export function hostProcessId(folders) {
  return hostProcessIds(folders)[0];
}

export function processRuns(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Closes the window as the user does, so the host first lets the page store its last change, and
 * waits for the program to end (a driver's end of session does not wait for the page).
 */
export async function closeWindow(app, folders) {
  const host = hostProcessId(folders);
  await app.execute(() => void setTimeout(() => window.close(), 0));
  while (host !== undefined && processRuns(host)) await sleep(20);
  await app.quit();
}
