#!/usr/bin/env bash
# Installs the browser test's npm packages (puppeteer-core, pinned by web/test/package-lock.json) into
# web/test/node_modules with `npm ci`; nothing when the lock file has not changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/../web/test"
stamp="node_modules/.pv-lock-sha256"
want="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
  exit 0
fi
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
echo "$want" > "$stamp"
