#!/usr/bin/env bash
# Installs what is missing, builds, creates the default database if there is none,
# and starts the program.
source "$(dirname "$0")/scripts/common.sh"
install_deps
build
bin="$here/build/bin"
mkdir -p "$bin/images" "$bin/BakData"
if [[ ! -f "$bin/ProjData.fdm" ]]; then
    "$bin/carpark-db" create "$bin/ProjData.fdm"
fi
if [[ ! -f "$bin/Path.INI" ]]; then
    "$bin/carpark-db" write-path-ini "$bin" ProjData.fdm
fi
if [[ -x "$bin/carpark" && "${CARPARK_NO_START:-}" != "1" ]]; then
    exec "$bin/carpark" "$@"
fi
