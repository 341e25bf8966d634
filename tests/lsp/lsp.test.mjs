// Drives `casework lsp` over stdio as an editor does, with the protocol's own JSON-RPC library: open a
// demo file, type an error and see the diagnostic `casework check` gives for the saved text; complete an
// id; rename one and check every file's edits; and feed the server broken framing, which it survives.
//   node --test tests/lsp/lsp.test.mjs   (CASEWORK_TOOL names the tool; default build/casework)
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import * as rpc from "vscode-jsonrpc/node.js";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const tool = resolve(process.env.CASEWORK_TOOL || join(repo, "build/casework"));

// A copy of the demo, so that renames and saved errors touch no file of the repository.
function demoCopy() {
  const dir = mkdtempSync(join(tmpdir(), "casework-lsp-"));
  cpSync(join(repo, "examples/demo"), dir, { recursive: true });
  return dir;
}

const uri = (dir, name) => pathToFileURL(join(dir, name)).href;

const running = new Set(); // children still alive when a test fails, ended after all tests
after(() => { for (const child of running) child.kill(); });

async function startServer(dir) {
  const child = spawn(tool, ["lsp", "--stdio"], { stdio: ["pipe", "pipe", "inherit"] });
  running.add(child);
  child.on("exit", () => running.delete(child));
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  const diagnostics = new Map(); // uri -> the last list published
  const waiters = [];
  connection.onNotification("textDocument/publishDiagnostics", (p) => {
    diagnostics.set(p.uri, p.diagnostics);
    for (const w of waiters.splice(0)) w();
  });
  connection.listen();
  await connection.sendRequest("initialize", { processId: null, rootUri: pathToFileURL(dir).href, capabilities: {} });
  connection.sendNotification("initialized", {});
  const exited = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  return {
    connection,
    diagnostics,
    // Resolves once a publish for `file` satisfies `ok`.
    async until(file, ok) {
      for (let i = 0; i < 50; i++) {
        const list = diagnostics.get(file);
        if (list && ok(list)) return list;
        await new Promise((done) => { waiters.push(done); setTimeout(done, 200); });
      }
      assert.fail(`no diagnostics as expected for ${file}: ${JSON.stringify(diagnostics.get(file))}`);
    },
    async stop() {
      await connection.sendRequest("shutdown");
      connection.sendNotification("exit");
      const end = await exited;
      connection.dispose();
      return end;
    },
  };
}

// From the game's folder, so that check names the files as the server does: from the game's folder.
function check(dir) {
  const run = spawnSync(tool, ["check", "game.json", "--format", "json"], { encoding: "utf8", cwd: dir });
  return run;
}

// Applies LSP TextEdits (single-line UTF-16 positions are enough for these ASCII files) to a text.
function applyEdits(text, edits) {
  const lines = text.split("\n");
  const offset = (p) => lines.slice(0, p.line).reduce((n, l) => n + l.length + 1, 0) + p.character;
  const sorted = [...edits].sort((a, b) => offset(b.range.start) - offset(a.range.start));
  for (const e of sorted) text = text.slice(0, offset(e.range.start)) + e.newText + text.slice(offset(e.range.end));
  return text;
}

test("diagnostics follow the unsaved text and are those of casework check", async () => {
  const dir = demoCopy();
  const server = await startServer(dir);
  const script = "parts/dialogue-level1.dlg";
  const original = readFileSync(join(dir, script), "utf8");
  const doc = { uri: uri(dir, script), languageId: "casework-dialogue", version: 1, text: original };
  server.connection.sendNotification("textDocument/didOpen", { textDocument: doc });

  // A dangling answer target: a lint finding (the game still loads).
  const typo = original.replace("-> l1-angry", "-> l1-angyr");
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { uri: doc.uri, version: 2 }, contentChanges: [{ text: typo }],
  });
  const found = await server.until(doc.uri, (l) => l.length > 0);
  writeFileSync(join(dir, script), typo); // what check sees once the writer saves
  const report = JSON.parse(check(dir).stdout);
  const expected = report.findings.filter((f) => f.file === script);
  assert.ok(expected.length > 0, "check finds the dangling id");
  assert.deepEqual(
    found.map((d) => [d.code, d.range.start.line + 1, d.range.start.character + 1, d.severity]),
    expected.map((f) => [f.code, f.line, f.column, 2]),
  );
  assert.match(found[0].message, /l1-angyr/);

  // A syntax error: a load error, which check prints as file:line:column.
  const broken = original.replace("== l1-more [last]", "== l1-more [lats]");
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { uri: doc.uri, version: 3 }, contentChanges: [{ text: broken }],
  });
  const errors = await server.until(doc.uri, (l) => l.some((d) => d.severity === 1));
  writeFileSync(join(dir, script), broken);
  const stderr = check(dir).stderr.trim().split("\n");
  assert.deepEqual(
    errors.map((d) => `${script}:${d.range.start.line + 1}:${d.range.start.character + 1}: ${d.message}`),
    stderr.filter((l) => l.startsWith(script)),
  );

  // Fixed again (unsaved): the list empties.
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { uri: doc.uri, version: 4 }, contentChanges: [{ text: original }],
  });
  await server.until(doc.uri, (l) => l.length === 0);
  assert.deepEqual(await server.stop(), { code: 0, signal: null });
  rmSync(dir, { recursive: true });
});

test("completion, definition, hover, outline and formatting", async () => {
  const dir = demoCopy();
  const coverage = spawnSync(tool, ["play", join(dir, "game.json"), "--input", join(dir, "walkthrough.timeline"),
    "--fresh", "--prefs", join(dir, ".prefs"), "--coverage", join(dir, "walkthrough.cov.json")]);
  assert.equal(coverage.status, 0);
  const server = await startServer(dir);
  const script = "parts/dialogue-level1.dlg";
  const text = readFileSync(join(dir, script), "utf8");
  const lines = text.split("\n");
  const doc = { uri: uri(dir, script) };
  server.connection.sendNotification("textDocument/didOpen", {
    textDocument: { ...doc, languageId: "casework-dialogue", version: 1, text: text + "* Go on -> l1-" },
  });
  const items = await server.connection.sendRequest("textDocument/completion", {
    textDocument: doc, position: { line: lines.length - 1, character: "* Go on -> l1-".length },
  });
  // Every dialogue of the game, this script's first.
  const ranked = [...items].sort((a, b) => a.sortText.localeCompare(b.sortText)).map((i) => i.label);
  assert.deepEqual(ranked.slice(0, 4), ["l1-angry", "l1-ask", "l1-intro", "l1-more"]);
  assert.ok(ranked.includes("l2-intro"));
  const speakers = await server.connection.sendRequest("textDocument/completion", {
    textDocument: doc, position: { line: lines.length - 1, character: 0 },
  });
  assert.deepEqual(speakers.map((i) => i.label), ["detective", "witness"]);

  // The StartDialog argument in the scene leads to the script's "== l1-intro".
  const scene = readFileSync(join(dir, "scenes/level1.json"), "utf8").split("\n");
  const line = scene.findIndex((l) => l.includes('"arg": "l1-intro"'));
  const defs = await server.connection.sendRequest("textDocument/definition", {
    textDocument: { uri: uri(dir, "scenes/level1.json") },
    position: { line, character: scene[line].indexOf("l1-intro") + 2 },
  });
  const header = lines.indexOf("== l1-intro");
  assert.deepEqual(defs, [{ uri: doc.uri, range: { start: { line: header, character: 3 }, end: { line: header, character: 11 } } }]);

  const speech = lines.findIndex((l) => l.startsWith("witness: I heard"));
  const hover = await server.connection.sendRequest("textDocument/hover", {
    textDocument: doc, position: { line: speech, character: 12 },
  });
  assert.match(hover.contents.value, /line id: `l1-intro\.1`/);
  assert.match(hover.contents.value, /translations: locale\/fr\.csv/);
  assert.match(hover.contents.value, /golden timelines reaching it: 1 of 1 coverage file/);

  // A minified file's long line: completion reads only the end of the line before the cursor.
  const long = `{"pad": "${"x".repeat(2_000_000)}", "NextLevel": "`;
  server.connection.sendNotification("textDocument/didOpen", {
    textDocument: { uri: uri(dir, "parts/long.json"), languageId: "json", version: 1, text: long },
  });
  const scenes = await server.connection.sendRequest("textDocument/completion", {
    textDocument: { uri: uri(dir, "parts/long.json") }, position: { line: 0, character: long.length },
  });
  assert.deepEqual(scenes.map((i) => i.label), ["Bonus", "Boot", "Level1", "Level2"]);

  const outline = await server.connection.sendRequest("textDocument/documentSymbol", { textDocument: doc });
  assert.deepEqual(outline.map((s) => s.name), ["l1-intro", "l1-ask", "l1-more", "l1-angry"]);

  // The demo's script is in the canonical form (`casework dialogue export` wrote it): formatting a
  // respaced copy gives it back, and a script with a comment is left alone rather than lose it.
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { ...doc, version: 2 }, contentChanges: [{ text: text.replaceAll(": ", ":   ").replace("\n\n", "\n\n\n") }],
  });
  const edits = await server.connection.sendRequest("textDocument/formatting", { textDocument: doc, options: {} });
  assert.equal(edits.length, 1);
  assert.equal(edits[0].newText, text);
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { ...doc, version: 3 }, contentChanges: [{ text }],
  });
  assert.deepEqual(await server.connection.sendRequest("textDocument/formatting", { textDocument: doc, options: {} }), []);
  server.connection.sendNotification("textDocument/didChange", {
    textDocument: { ...doc, version: 4 }, contentChanges: [{ text: "# a note\n" + text }],
  });
  await assert.rejects(server.connection.sendRequest("textDocument/formatting", { textDocument: doc, options: {} }),
    /comments/);
  await server.stop();
  rmSync(dir, { recursive: true });
});

test("rename edits every file that names the id, and the game still checks clean", async () => {
  const dir = demoCopy();
  const server = await startServer(dir);
  const script = "parts/dialogue-level1.dlg";
  const lines = readFileSync(join(dir, script), "utf8").split("\n");
  const header = lines.indexOf("== l1-intro");
  const result = await server.connection.sendRequest("textDocument/rename", {
    textDocument: { uri: uri(dir, script) }, position: { line: header, character: 5 }, newName: "l1-opening",
  });
  const files = Object.keys(result.changes).map((u) => fileURLToPath(u).slice(dir.length + 1)).sort();
  assert.deepEqual(files, ["parts/dialogue-level1.dlg", "scenes/level1.json"]);
  for (const [u, edits] of Object.entries(result.changes)) {
    const file = fileURLToPath(u);
    const before = readFileSync(file, "utf8");
    const after = applyEdits(before, edits);
    // Every use of the id is renamed; the line ids that start with it are translation keys and stay.
    assert.equal(after.replace(/l1-intro\.\d/g, "").includes("l1-intro"), false);
    assert.equal(edits.length, (before.replace(/l1-intro\.\d/g, "").match(/l1-intro/g) || []).length);
    assert.ok(edits.every((e) => e.newText === "l1-opening"));
    writeFileSync(file, after);
  }
  const run = check(dir);
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(JSON.parse(run.stdout).findings, []);

  // An entry is renamed within its scenario: its id and the NextEventsID that names it.
  const scene = readFileSync(join(dir, "scenes/level1.json"), "utf8").split("\n");
  const at = scene.findIndex((l) => l.includes('"id": "wait"'));
  const entry = await server.connection.sendRequest("textDocument/rename", {
    textDocument: { uri: uri(dir, "scenes/level1.json") }, position: { line: at, character: scene[at].indexOf("wait") },
    newName: "pause",
  });
  const edits = entry.changes[uri(dir, "scenes/level1.json")];
  assert.equal(Object.keys(entry.changes).length, 1);
  assert.deepEqual(edits.map((e) => scene[e.range.start.line].trim()).sort(), ['"NextEventsID": "wait",', '"id": "wait",']);

  // A name already taken is refused.
  await assert.rejects(server.connection.sendRequest("textDocument/rename", {
    textDocument: { uri: uri(dir, "scenes/level1.json") }, position: { line: at, character: scene[at].indexOf("wait") },
    newName: "win",
  }), /already defined/);
  await server.stop();
  rmSync(dir, { recursive: true });
});

// Raw bytes: frames that break the protocol get an error response or a log line, never a crash, and the
// server still answers afterwards; a document outside the game's folder is never read.
test("broken framing and bad messages are survived", async () => {
  const dir = demoCopy();
  const child = spawn(tool, ["lsp", join(dir, "game.json")], { stdio: ["pipe", "pipe", "pipe"] });
  let out = "";
  child.stdout.on("data", (b) => { out += b; });
  const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  child.stdin.write("Content-Type: text/plain\r\n\r\n");                      // no length
  child.stdin.write("Content-Length: twelve\r\n\r\n");                         // no number
  child.stdin.write(frame("{not json"));                                        // no JSON
  child.stdin.write(frame('{"jsonrpc":"2.0","id":9,"method":"textDocument/hover","params":{}}')); // too early
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", id: 1, method: "initialize", params: { capabilities: {} } })));
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", method: "textDocument/didOpen",
    params: { textDocument: { uri: "file:///etc/passwd", languageId: "json", version: 1, text: "{" } } })));
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", id: 2, method: "textDocument/definition",
    params: { textDocument: { uri: "file:///etc/passwd" }, position: { line: 0, character: 0 } } })));
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", id: 3, method: "textDocument/hover", params: { position: "x" } })));
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", id: 4, method: "no/such" })));
  child.stdin.write("Content-Length: 99999999999999999999\r\n\r\n");             // no size_t
  child.stdin.write(frame(JSON.stringify({ jsonrpc: "2.0", id: 5, method: "shutdown" })));
  child.stdin.write("Content-Length: 1000000000000\r\n\r\n{}");                // over the limit, cut short
  child.stdin.end();
  const { code, signal } = await new Promise((done) => child.on("exit", (c, s) => done({ code: c, signal: s })));
  assert.equal(signal, null);
  assert.equal(code, 0); // the input ended after shutdown
  const bodies = out.split(/Content-Length: \d+\r\n\r\n/).filter(Boolean).map((b) => JSON.parse(b));
  const byId = (id) => bodies.find((b) => b.id === id);
  const logs = bodies.filter((b) => b.method === "window/logMessage").map((b) => b.params.message);
  assert.equal(logs.length, 4);
  assert.match(logs[3], /1000000000000 bytes, over the limit/);
  assert.equal(bodies.find((b) => b.error && b.id === null).error.code, -32700);
  assert.equal(byId(9).error.code, -32002);
  assert.ok(byId(1).result.capabilities.renameProvider);
  assert.equal(byId(2).result, null);
  assert.ok(byId(3).result === null || byId(3).error);
  assert.equal(byId(4).error.code, -32601);
  assert.ok(!bodies.some((b) => b.method === "textDocument/publishDiagnostics" && b.params.uri.includes("passwd")));
  rmSync(dir, { recursive: true });
});
