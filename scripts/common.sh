# Shared by run.sh and test.sh: install missing Debian packages, configure, build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

install_deps() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$here/scripts/deps.txt"
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build() {
    # CI treats warnings as errors; elsewhere the cached choice stays, so run.sh after
    # test.sh does not rebuild everything for a changed flag.
    local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    [[ "${CI:-}" == "true" ]] && options+=(-DCARPARK_WERROR=ON)
    cmake -S "$here" -B "$here/build" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$here/build" --parallel "$(nproc)"
}
