# Sourced by test.sh: a private PostgreSQL cluster for one test run, on a free port
# of 127.0.0.1, in a temporary folder, stopped and removed when the script exits.
# initdb and pg_ctl refuse to run as root, so as root they run as "postgres".

pg_bin() {
    local dir
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [[ -n "$dir" ]] || { echo "PostgreSQL is not installed" >&2; return 1; }
    echo "$dir"
}

pg_free_port() {
    python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# Starts the cluster and exports CARPARK_TEST_PG_URI and CARPARK_TEST_PG_PASSWORD.
pg_cluster_start() {
    local bin port as=()
    bin=$(pg_bin)
    port=$(pg_free_port)
    PG_CLUSTER_DIR=$(mktemp -d /tmp/carpark-pg.XXXXXX)
    local password="carpark-test"
    printf '%s\n' "$password" >"$PG_CLUSTER_DIR/pwfile"
    if [[ $(id -u) -eq 0 ]]; then
        chown -R postgres: "$PG_CLUSTER_DIR"
        as=(runuser -u postgres --)
    fi
    "${as[@]}" "$bin/initdb" -D "$PG_CLUSTER_DIR/data" -U carpark --pwfile="$PG_CLUSTER_DIR/pwfile" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$PG_CLUSTER_DIR/initdb.log" 2>&1 \
        || { cat "$PG_CLUSTER_DIR/initdb.log" >&2; return 1; }
    # A test cluster: durability is not wanted, speed is.
    "${as[@]}" "$bin/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/server.log" -w \
        -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$PG_CLUSTER_DIR \
            -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null || { cat "$PG_CLUSTER_DIR/server.log" >&2; return 1; }
    PG_CLUSTER_AS=("${as[@]}")
    PG_CLUSTER_BIN=$bin
    export CARPARK_TEST_PG_URI="postgresql://carpark@127.0.0.1:$port/postgres"
    export CARPARK_TEST_PG_PASSWORD="$password"
    echo "PostgreSQL test server: $CARPARK_TEST_PG_URI"
}

pg_cluster_stop() {
    [[ -n "${PG_CLUSTER_DIR:-}" && -d "$PG_CLUSTER_DIR" ]] || return 0
    "${PG_CLUSTER_AS[@]}" "$PG_CLUSTER_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_CLUSTER_DIR"
}
