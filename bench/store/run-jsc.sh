#!/bin/sh
# Runs the save benchmark in JavaScriptCore, the engine of the host's web view, whose string
# handling differs from Node's: bundles the benchmark, adds the few globals a bare context lacks,
# and evaluates it. Needs gcc and the javascriptcoregtk-4.1 development files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc "$here/jscEvaluate.c" -o "$work/jscEvaluate" $(pkg-config --cflags --libs javascriptcoregtk-4.1)
(cd "$here/../.." && npx rolldown bench/store/saveState.bench.ts --format iife --file "$work/bench.js" >/dev/null)
{
  echo 'var lines = []; var console = { log: function (text) { lines.push(text); } };'
  echo 'var performance = { now: function () { return Date.now(); } };'
  echo 'var uuids = 0; var crypto = { randomUUID: function () { uuids++; return "00000000-0000-4000-8000-" + String(uuids).padStart(12, "0"); } };'
  cat "$work/bench.js"
  printf '%s\n' ';lines.join(String.fromCharCode(10));'
} >"$work/bench-jsc.js"
"$work/jscEvaluate" "$work/bench-jsc.js"
