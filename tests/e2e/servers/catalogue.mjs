// One loopback server standing in for every catalogue the route proxy talks to. Answers come
// from small tables keyed by what the client asks for; everything else is an empty result.
import { createServer } from "node:http";

const emptyNdlFeed = `<?xml version="1.0" encoding="UTF-8"?>
<rss xmlns:openSearch="http://a9.com/-/spec/opensearchrss/1.0/" version="2.0"><channel>
<title>OpenSearch</title><openSearch:totalResults>0</openSearch:totalResults></channel></rss>`;

const emptyJstageFeed = `<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:opensearch="http://a9.com/-/spec/opensearch/1.1/">
<result><status>0</status><message/></result><title>J-STAGE Search API</title>
<opensearch:totalResults>0</opensearch:totalResults></feed>`;

function send(response, status, type, body) {
  response.writeHead(status, { "content-type": type });
  response.end(body);
}

const json = (response, status, value) => send(response, status, "application/json; charset=utf-8", JSON.stringify(value));

/**
 * Starts the server. `worksByTitle` maps a Crossref title query to its works, `worksByDoi` a DOI to
 * one work, `ciniiRecords` a CRID to its JSON-LD record. Every request is kept in `requests`,
 * percent-decoded.
 */
export async function startCatalogue({ worksByTitle = {}, worksByDoi = {}, ciniiRecords = {} } = {}) {
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    requests.push(decodeURIComponent(url.pathname + url.search.replace(/\+/g, "%20")));
    if (url.pathname === "/api/opensearch") return send(response, 200, "application/xml; charset=utf-8", emptyNdlFeed);
    if (url.pathname === "/searchapi/do") return send(response, 200, "application/xml; charset=utf-8", emptyJstageFeed);
    if (url.pathname === "/opensearch/v2/articles") return json(response, 200, { items: [] });
    if (url.pathname === "/works") {
      const items = worksByTitle[url.searchParams.get("query.title") ?? ""] ?? [];
      return json(response, 200, { status: "ok", "message-type": "work-list", message: { items } });
    }
    if (url.pathname.startsWith("/works/")) {
      const work = worksByDoi[decodeURIComponent(url.pathname.slice("/works/".length))];
      if (!work) return send(response, 404, "text/plain", "Resource not found.");
      return json(response, 200, { status: "ok", "message-type": "work", message: work });
    }
    const crid = /^\/crid\/(\d+)\.json$/.exec(url.pathname)?.[1];
    if (crid && ciniiRecords[crid]) return json(response, 200, ciniiRecords[crid]);
    send(response, 404, "text/plain", "not found");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    // The test host's flags that send every catalogue route here.
    hostArgs: ["--ndl", origin, "--cinii", origin, "--jstage", origin, "--crossref", origin],
    close: () => new Promise((done) => server.close(done)),
  };
}

/** A Crossref work record as the works API writes it. */
export function crossrefWork({ doi = "", title, authors = [], year, journal = "", volume = "", issue = "", page = "" }) {
  return {
    DOI: doi,
    title: [title],
    author: authors.map(([family, given]) => ({ family, given, sequence: "additional", affiliation: [] })),
    published: { "date-parts": [[Number(year)]] },
    "container-title": journal ? [journal] : [],
    volume,
    issue,
    page,
    URL: doi ? `https://doi.org/${doi}` : "",
  };
}
