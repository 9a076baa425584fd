#!/bin/sh
# install.sh SOURCE DEST: puppeteer-core from package-lock.json into DEST,
# never with a browser of its own (the tests drive the system's Chromium).
set -eu
command -v npm >/dev/null 2>&1 || { echo "SKIPPED: npm is not installed"; exit 77; }
mkdir -p "$2"
cp "$1/package.json" "$1/package-lock.json" "$2/"
cd "$2"
PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1 \
  npm ci --no-audit --no-fund --loglevel=error
