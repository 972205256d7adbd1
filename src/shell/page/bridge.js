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
  // A call of megabytes (a large library's document) is written out in one task and handed to
  // the relay, whose copy of it to the host takes as long again, in a later one, so that neither
  // holds the page for both; calls still reach the relay in the order they were made.
  const largeCall = 1 << 20;
  const outbox = [];
  let flushing = false;
  const send = (detail) => document.dispatchEvent(new CustomEvent("sorvane-call", { detail }));
  const flush = () => {
    while (outbox.length > 0) {
      const detail = outbox.shift();
      send(detail);
      if (detail.length > largeCall && outbox.length > 0) {
        setTimeout(flush, 0);
        return;
      }
    }
    flushing = false;
  };
  const post = (detail) => {
    if (!flushing && detail.length <= largeCall) {
      send(detail);
      return;
    }
    outbox.push(detail);
    if (!flushing) {
      flushing = true;
      setTimeout(flush, 0);
    }
  };
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      post(`${id} ${JSON.stringify({ command, args })}`);
    });
  Object.defineProperty(window, "__SORVANE_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
