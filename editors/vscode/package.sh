#!/usr/bin/env bash
# Packages the extension as casework-VERSION.vsix (in this folder, or in the folder given): installs the
# pinned client and packager from the lockfile, copies in the grammar from editors/, and runs vsce (which
# bundles the client, the production dependency, and leaves the packager out).
#   editors/vscode/package.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")"
out=${1:-.}
npm ci --no-audit --no-fund --loglevel=error
mkdir -p syntaxes
cp ../dialogue-script.tmLanguage.json syntaxes/
version=$(node -p 'require("./package.json").version')
mkdir -p "$out"
npx --no-install vsce package --skip-license --allow-missing-repository \
  --out "$out/casework-$version.vsix" >/dev/null
echo "$out/casework-$version.vsix"
