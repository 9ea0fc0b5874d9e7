#!/usr/bin/env bash
# Installs, with apt-get, whatever is missing for building, testing and running kerfel.
# Usage: scripts/install-deps.sh [--tools]   (--tools: also what the layout tools need)
# Idempotent: packages already present are left alone and nothing is fetched for them.
set -euo pipefail

# openmpi-bin and libopenmpi-dev build and run kerfel-mpi; kerfel itself does without them.
packages=(g++ cmake make pkg-config libboost-dev libboost-graph-dev libgtest-dev csh python3-scipy coinor-libclp-dev coinor-libcgl-dev openmpi-bin libopenmpi-dev)
# Only the layout import/export tools (tools/kerfel-import, tools/kerfel-export) and their
# tests need KLayout, and only the test of the result picture needs Chromium (it renders the
# SVG headless); kerfel itself needs neither. "--tools" adds them.
tool_packages=(klayout chromium)
if [ "${1:-}" = "--tools" ]; then
  packages+=("${tool_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "install-deps: missing packages (${missing[*]}) and not root; install them and run again" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
