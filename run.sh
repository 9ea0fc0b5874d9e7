#!/usr/bin/env bash
# Installs what is missing, builds in Release mode and decomposes the bundled sample layout,
# writing the decomposed layout, a report and a picture to out/. Arguments, when given, are
# passed to kerfel instead of those defaults (the sample stays the input).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 >/dev/null

# The solver files are written to the working directory: use a scratch one. The bundled
# stand-in solver comes after the user's own PATH, so a real installation is preferred.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/out"
cd "$work"
if [ $# -eq 0 ]; then
  set -- -outlib "$root/out/sample_decomposed.ascii" -report "$root/out/sample_report.json" \
    -svg "$root/out/sample.svg"
fi
PATH="$PATH:$root/solver" "$root/build/kerfel" -inlib "$root/data/sample.ascii" "$@"
echo "Result files, if asked for, are in $root/out/"
