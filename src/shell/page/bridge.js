// Placed on the page before any interface script runs: the one way the interface reaches the
// host. Calls travel as events of the document to the host's relay, which lives in a script
// world of its own that pages and frames of other origins cannot reach.
(() => {
  if (location.protocol !== "sorvane:" || location.host !== "localhost" || window.top !== window) return;
  const pending = new Map();
  let lastId = 0;
  // An answer text is the value's JSON text, or "~<marker> <length>…\n<outline>\n<string>…" when
  // the value holds strings of megabytes: those follow the outline as they are, and the outline
  // holds "<marker>:<k>" in place of the k-th, so a stored library is not parsed out of an escaped
  // copy of itself before it is parsed as a document.
  const answerValue = (text) => {
    if (text[0] !== "~") return JSON.parse(text);
    const headerEnd = text.indexOf("\n");
    const outlineEnd = text.indexOf("\n", headerEnd + 1);
    const [marker, ...lengths] = text.slice(1, headerEnd).split(" ");
    const long = [];
    let at = outlineEnd + 1;
    for (const length of lengths) {
      long.push(text.slice(at, at + Number(length)));
      at += Number(length);
    }
    if (headerEnd < 0 || outlineEnd < 0 || at !== text.length) throw new SyntaxError("answer lengths");
    const prefix = `${marker}:`;
    return JSON.parse(text.slice(headerEnd + 1, outlineEnd), (key, value) => {
      if (typeof value !== "string" || !value.startsWith(prefix)) return value;
      const taken = long[Number(value.slice(prefix.length))];
      if (taken === undefined) throw new SyntaxError("answer index");
      return taken;
    });
  };
  const settleWithAnswer = (call, text) => {
    let value;
    try {
      value = answerValue(text);
    } catch {
      call.reject("the host sent an unreadable answer");
      return;
    }
    call.resolve(value);
  };
  // "<id> v<answer text of the value>" or "<id> e<error message>".
  document.addEventListener("sorvane-answer", (event) => {
    if (typeof event.detail !== "string") return;
    const space = event.detail.indexOf(" ");
    const id = Number(event.detail.slice(0, space));
    const call = pending.get(id);
    if (space < 0 || !call) return;
    pending.delete(id);
    const text = event.detail.slice(space + 2);
    if (event.detail[space + 1] === "v") settleWithAnswer(call, text);
    else call.reject(text);
  });
  // A call that carries a string of megabytes (a large library's document) is written out and
  // handed to the relay a part at a time, a task each, so that no task holds the page for the
  // whole of it: "<id> [" opens it, "<id> +" carries it on, "<id> ]" ends it and is answered. Calls
  // still reach the relay in the order they were made.
  const partLength = 1 << 18;
  const send = (detail) => document.dispatchEvent(new CustomEvent("sorvane-call", { detail }));
  // A surrogate pair parted at a cut is written as two escapes, which the host's parser joins.
  const escaped = (text, start, end) => JSON.stringify(text.slice(start, end)).slice(1, -1);
  // The call's JSON text in parts: texts ready to send, and functions that each write a stretch of
  // a long string when it is sent. A call without a long string is one text.
  const callParts = (command, args) => {
    const long = [];
    const marker = `\u0000${Math.random().toString(36).slice(2)}\u0000`;
    const outline = JSON.stringify({ command, args }, (key, value) => {
      if (typeof value !== "string" || value.length <= partLength) return value;
      long.push(value);
      return marker;
    });
    if (long.length === 0) return [outline];
    const between = outline.split(JSON.stringify(marker));
    const parts = [];
    let before = between[0];
    long.forEach((text, index) => {
      for (let start = 0; start < text.length; ) {
        const end = Math.min(text.length, start + partLength);
        const lead = start === 0 ? `${before}"` : "";
        const from = start;
        parts.push(() => lead + escaped(text, from, end));
        start = end;
      }
      before = `"${between[index + 1]}`;
    });
    parts.push(before);
    return parts;
  };
  const outbox = [];
  let flushing = false;
  const flush = () => {
    while (outbox.length > 0) {
      const call = outbox[0];
      const part = call.parts[call.sent];
      const text = typeof part === "string" ? part : part();
      const last = ++call.sent === call.parts.length;
      const mark = call.parts.length === 1 ? "" : call.sent === 1 ? "[" : last ? "]" : "+";
      send(`${call.id} ${mark}${text}`);
      if (last) outbox.shift();
      if ((call.parts.length > 1 || text.length > partLength) && outbox.length > 0) {
        setTimeout(flush, 0);
        return;
      }
    }
    flushing = false;
  };
  const post = (call) => {
    outbox.push(call);
    if (flushing) return;
    flushing = true;
    const ready = call.parts[0];
    if (outbox.length === 1 && typeof ready === "string" && ready.length <= partLength) flush();
    else setTimeout(flush, 0);
  };
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      post({ id, parts: callParts(command, args), sent: 0 });
    });
  Object.defineProperty(window, "__SORVANE_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
