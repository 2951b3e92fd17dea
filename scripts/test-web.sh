#!/usr/bin/env bash
# The browser build and its test: builds the page (scripts/web.sh --build-only), then drives it in
# Debian's headless Chromium through playwright-core (web/browser-test.mjs). Screenshots go to
# build-web/test/. Part of scripts/test.sh; runs alone as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build-only
(cd web && npm ci --no-audit --no-fund --loglevel=error)
node web/browser-test.mjs --root build-web/dist --out build-web/test
