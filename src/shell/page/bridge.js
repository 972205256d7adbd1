// Placed on the page before any interface script runs: the one way the interface reaches the
// host. Calls travel as events of the document to the host's relay, which lives in a script
// world of its own that pages and frames of other origins cannot reach.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost" || window.top !== window) return;
  const pending = new Map();
  let lastId = 0;
  document.addEventListener("sorvane-answer", (event) => {
    if (typeof event.detail !== "string") return;
    const { id, ok, value, error } = JSON.parse(event.detail);
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(error);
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
