// The casework extension: runs `casework lsp` for the workspace's game and hands it the dialogue scripts
// and the game's JSON files; everything else (checks, completion, navigation) comes from the server.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration("casework");
  const command = config.get("path") || "casework";
  const game = config.get("game") || "";
  const run = { command, args: ["lsp"], transport: TransportKind.stdio };
  client = new LanguageClient(
    "casework",
    "casework",
    { run, debug: run },
    {
      documentSelector: [
        { scheme: "file", language: "casework-dialogue" },
        { scheme: "file", language: "json" },
      ],
      initializationOptions: game ? { game } : {},
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
