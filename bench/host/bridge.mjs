// Round trip of the command bridge: an api_get of a path without a route (answered at once),
// and one whose upstream, a loopback server, answers with 1 MiB.
import { createServer } from "node:http";
import { mkdirSync } from "node:fs";
import { freshFolders, launchApp } from "../../tests/e2e/webdriver.mjs";

const megabyte = JSON.stringify({ message: { items: [], padding: "x".repeat((1 << 20) - 40) } });
const upstream = createServer((_, response) => {
  response.writeHead(200, { "content-type": "application/json" });
  response.end(megabyte);
});
await new Promise((done) => upstream.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${upstream.address().port}`;

const folders = freshFolders();
mkdirSync(folders.downloads, { recursive: true });
const app = await launchApp({ folders, extraArgs: ["--crossref", origin] });
try {
  const figures = await app.executeAsync(async () => {
    const bridge = window.__SORVANE_BRIDGE__;
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const time = async (path, count) => {
      const times = [];
      for (let i = 0; i < count; i++) {
        const started = performance.now();
        const answer = await bridge.invoke("api_get", { path });
        times.push(performance.now() - started);
        if (typeof answer.body !== "string") throw new Error("no body");
      }
      return median(times);
    };
    return { ping: await time("/api/no-such-route", 200), large: await time("/api/crossref?query=x", 20) };
  });
  console.log(`bridge round trip (median)\tapi_get ping ${figures.ping.toFixed(2)} ms\t1 MiB answer ${figures.large.toFixed(2)} ms`);
} finally {
  await app.quit();
  folders.remove();
  upstream.close();
}
