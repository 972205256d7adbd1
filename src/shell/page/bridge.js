// Placed on the page before any interface script runs: the one way the interface reaches the
// host. Calls travel as events of the document to the host's relay, which lives in a script
// world of its own that pages and frames of other origins cannot reach.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost" || window.top !== window) return;
  const pending = new Map();
  let lastId = 0;
  const settleWithJson = (call, text) => {
    let value;
    try {
      value = JSON.parse(text);
    } catch {
      call.reject("the host sent an unreadable answer");
      return;
    }
    call.resolve(value);
  };
  // "<id> v<JSON text of the value>" or "<id> e<error message>".
  document.addEventListener("sorvane-answer", (event) => {
    if (typeof event.detail !== "string") return;
    const space = event.detail.indexOf(" ");
    const id = Number(event.detail.slice(0, space));
    const call = pending.get(id);
    if (space < 0 || !call) return;
    pending.delete(id);
    const text = event.detail.slice(space + 2);
    if (event.detail[space + 1] === "v") settleWithJson(call, text);
    else call.reject(text);
  });
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      const call = JSON.stringify({ command, args });
      document.dispatchEvent(new CustomEvent("sorvane-call", { detail: `${id} ${call}` }));
    });
  Object.defineProperty(window, "__SORVANE_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
