#!/usr/bin/env bash
# Installs the base map data the renderer draws (Natural Earth land and country borders as
# TopoJSON, npm package world-atlas) into .data/node_modules, once. Other data shares .data/,
# so this only ever adds to it (and records the package in .data/package.json, so that another
# install there keeps it). Without the data the renderer draws a plain map and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -f .data/node_modules/world-atlas/package.json ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup-render-data: npm not found; the map will be drawn without land and borders" >&2
  exit 0
fi
mkdir -p .data
echo "setup-render-data: installing world-atlas into .data/node_modules"
# A pinned version, and no package scripts: the package is data.
npm install --prefix .data --no-audit --no-fund --ignore-scripts --loglevel=error world-atlas@2.0.2
