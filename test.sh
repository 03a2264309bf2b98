#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "$0")/scripts/common.sh"
install_deps
build
cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)"
