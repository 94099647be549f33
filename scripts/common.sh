# Shared by the scripts of this folder; to be sourced.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev)
wine_packages=(wine wine64)

export WINEPREFIX=$root/build/wine
export WINEDEBUG=${WINEDEBUG:--all}
# No installer prompts for Mono and Gecko, no menu entries, and no debugger waiting on a crash.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'

# Installs the Debian packages that are missing; on another system, names them and goes on.
need_packages() {
    if [[ ! -f /etc/debian_version ]]; then
        echo "This is not Debian. What follows needs the equivalents of: $*" >&2
        return
    fi
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build_preset PRESET [cmake --build options]
build_preset() {
    (cd "$root" && cmake --preset "$1" --log-level=WARNING >/dev/null && cmake --build --preset "$@")
}

# Creates the prefix on first use. The lock keeps parallel first users from racing.
need_wine_prefix() {
    [[ ! -e $WINEPREFIX/.ready ]] || return 0
    need_packages "${wine_packages[@]}"
    mkdir -p "$WINEPREFIX"
    flock --close "$WINEPREFIX" bash -c \
        '[[ -e $WINEPREFIX/.ready ]] || { wineboot --init &>/dev/null && wineserver -w && touch "$WINEPREFIX/.ready"; }'
}

# Keeps Wine's server and services up until the script ends, which makes each program start fast. Scripts
# that run at the same time share the server: only the first starts it and only the last stops it, since
# stopping it ends every program that it serves. The gate orders the starts and the ends. A lock belongs
# to the open file, which the programs started meanwhile share, so each is given up explicitly.
keep_wine_running() {
    need_wine_prefix
    exec {wine_gate}>>"$WINEPREFIX/.gate" {wine_users}>>"$WINEPREFIX/.users"
    flock "$wine_gate"
    if flock --nonblock "$wine_users"; then
        # A server that no script started may end when it is idle.
        wineserver -k 2>/dev/null && wineserver -w
        wineserver -p {wine_gate}>&- {wine_users}>&-
    fi
    flock --shared "$wine_users"
    flock --unlock "$wine_gate"
    trap release_wine EXIT
    wine cmd /c exit &>/dev/null {wine_gate}>&- {wine_users}>&-
}

release_wine() {
    flock "$wine_gate"
    flock --unlock "$wine_users"
    if flock --nonblock "$wine_users"; then
        wineserver -k
        flock --unlock "$wine_users"
    fi
    flock --unlock "$wine_gate"
}
