#!/bin/sh
# run.sh NODE_MODULES TEST_FILE: one browser test file under node --test.
# Skips (77), saying why, where Node or Chromium is missing or the pages or
# puppeteer-core could not be made; `make test` installs what they need.
set -eu
modules=$1
shift
command -v node >/dev/null 2>&1 || { echo "SKIPPED: node is not installed"; exit 77; }
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
  echo "SKIPPED: chromium is not installed"
  exit 77
fi
[ -d "$modules/puppeteer-core" ] || { echo "SKIPPED: puppeteer-core is not installed in $modules"; exit 77; }
[ -f "$VORLINDAR_WEB_BUILD/vorlindar.js" ] || { echo "SKIPPED: no pages in $VORLINDAR_WEB_BUILD"; exit 77; }
NODE_PATH=$modules exec node --test "$@"
