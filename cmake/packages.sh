# Sourced by ./run and ./test: installs the packages of packages.txt that are missing.
hbr_install_packages() {
    local root missing=()
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    while read -r name; do
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed" || missing+=("$name")
    done < <(grep -v '^\s*#' "$root/packages.txt" | grep -v '^\s*$')
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds one preset; extra arguments are the targets.
hbr_build() {
    local preset=$1
    shift
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    cmake --preset "$preset" -S "$root" >/dev/null &&
        cmake --build "$root/build/$preset" -j "${HBR_JOBS:-$(nproc)}" ${1:+--target "$@"}
}
