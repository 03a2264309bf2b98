#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: each database test runs
# on an encrypted file and again on a private PostgreSQL server started here for
# the run and removed afterwards, also when a test fails.
source "$(dirname "$0")/scripts/common.sh"
source "$here/scripts/pg-cluster.sh"
install_deps
build
trap pg_cluster_stop EXIT
pg_cluster_start
cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j "$(nproc)"
