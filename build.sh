#!/usr/bin/env bash
# One entry for a fresh Debian machine: installs what is missing, builds, then runs Lumora, the tests or the
# fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    cat <<'TEXT'
usage: bash build.sh run | test | fuzz [seconds]
  run            build and start Lumora (on a virtual screen when there is no display)
  test           build and run every test
  fuzz [seconds] build the fuzz targets with clang into build-fuzz/ and run each for that many seconds
                 (1 to 2147483647, default 60), keeping the corpus in build-fuzz/corpus/
Missing Debian packages are installed first (with sudo when not root).
TEXT
}

# Names what is wrong with the arguments, then shows the usage; with no message, only the usage.
refuse() {
    [ $# -eq 0 ] || echo "build.sh: $1" >&2
    usage >&2
    exit 2
}

command="${1:-}"
seconds=60
case "$command" in
    "") refuse ;;
    run | test) [ $# -eq 1 ] || refuse "unexpected argument \"$2\" after $command" ;;
    fuzz)
        [ $# -le 2 ] || refuse "unexpected argument \"$3\" after fuzz $2"
        seconds="${2-60}"
        # Digits, not all of them 0: libFuzzer would take 0 seconds as no limit at all.
        [[ "$seconds" =~ ^0*([1-9][0-9]*)$ ]] ||
            refuse "fuzz seconds must be a whole number above 0, not \"$seconds\""
        # libFuzzer keeps the time in an int and takes a larger number as no limit as well. Compared as digit
        # strings without the leading zeros, since bash arithmetic would wrap on a long one.
        digits="${BASH_REMATCH[1]}"
        [ ${#digits} -lt 10 ] || { [ ${#digits} -eq 10 ] && ! [[ "$digits" > 2147483647 ]]; } ||
            refuse "fuzz seconds must be at most 2147483647, not \"$seconds\""
        ;;
    -h | --help)
        [ $# -eq 1 ] || refuse "unexpected argument \"$2\" after $command"
        usage
        exit 0
        ;;
    *) refuse "unknown command \"$command\"" ;;
esac

# Installs the named Debian packages that are not installed yet.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing ${missing[*]} ..."
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The fonts: DejaVu (the base image's, named so that it is sure), WenQuanYi Micro Hei for the Chinese texts, and
# Liberation Sans, which fontconfig's standard aliases put in place of Arial, the font that the fixed-size
# windows are laid out for.
fonts=(fonts-dejavu-core fonts-wqy-microhei fonts-liberation2)
install_missing cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-webengine-dev \
    libjpeg62-turbo-dev libgsf-1-dev libfuse3-dev xvfb xauth libgl-dev "${fonts[@]}"

# What the script starts and makes for a while: ended and removed however it ends, Ctrl+C included.
screen_pid="" scratch=()
clean_up() {
    if [ -n "$screen_pid" ]; then
        kill "$screen_pid" 2>/dev/null || true
        wait "$screen_pid" 2>/dev/null || true
    fi
    [ ${#scratch[@]} -eq 0 ] || rm -rf "${scratch[@]}"
}
trap clean_up EXIT

# Qt WebEngine refuses to start its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# Qt wants a private runtime folder; a session without one gets a temporary folder of its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/lumora-runtime.XXXXXX")"
    export XDG_RUNTIME_DIR
    scratch+=("$XDG_RUNTIME_DIR")
fi
# The web engine lists its graphics settings each time it starts; a user has no use for them.
export QT_LOGGING_RULES="qt.webenginecontext.info=false${QT_LOGGING_RULES:+;$QT_LOGGING_RULES}"

# Starts Xvfb on a free display with a screen of 1280 x 1024 and a fresh access cookie, and points DISPLAY and
# XAUTHORITY at it. Run here rather than through xvfb-run, which leaves its folder in /tmp after Ctrl+C.
start_virtual_screen() {
    local folder
    folder="$(mktemp -d "${TMPDIR:-/tmp}/lumora-screen.XXXXXX")"
    scratch+=("$folder")
    # The server takes every cookie of its file whatever display the entry names; the clients look theirs up
    # under the display that the server chose.
    local cookie
    cookie="$(mcookie)"
    : >"$folder/auth"
    xauth -q -f "$folder/auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    # In a session of its own, so that Ctrl+C ends Lumora first and this script then ends the screen.
    setsid Xvfb -displayfd 3 -auth "$folder/auth" -nolisten tcp -screen 0 1280x1024x24 3>"$folder/display" \
        2>"$folder/log" &
    screen_pid=$!
    until grep -q . "$folder/display"; do
        kill -0 "$screen_pid" 2>/dev/null || { cat "$folder/log" >&2; echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    DISPLAY=":$(cat "$folder/display")"
    xauth -q -f "$folder/auth" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    export DISPLAY XAUTHORITY="$folder/auth"
}

# Writes folder/fonts.conf: a fontconfig set-up that shows the tests only the font files of the packages above,
# with the system's standard aliases (Arial -> Liberation Sans), so that a font set-up forgets fails the tests
# on every machine, whatever other fonts it has. Configuration files that add font folders or read further
# files (the user's and the machine's own) are left out.
write_suite_fonts() {
    local folder="$1" files file
    mkdir -p "$folder"
    mapfile -t files < <(dpkg -L "${fonts[@]}" | grep -E '\.(ttf|ttc|otf)$' | sort -u)
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo '<fontconfig>'
        printf '%s\n' "${files[@]%/*}" | sort -u | sed 's|.*|  <dir>&</dir>|'
        echo "  <cachedir>$PWD/$folder/cache</cachedir>"
        echo '  <selectfont>'
        echo '    <rejectfont><glob>*</glob></rejectfont>'
        echo '    <acceptfont>'
        printf '      <glob>%s</glob>\n' "${files[@]}"
        echo '    </acceptfont>'
        echo '  </selectfont>'
        for file in /etc/fonts/conf.d/*.conf; do
            grep -qE '<(dir|include)[ >]' "$file" || echo "  <include>$file</include>"
        done
        echo '</fontconfig>'
    } >"$folder/fonts.conf"
}

case "$command" in
    run | test)
        # Only warnings and errors from the configuration: its status lines (such as the optional XKB
        # library that Qt looks for and does not need) tell a user nothing.
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=NOTICE
        cmake --build build
        ;;
esac

case "$command" in
    run)
        if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            build/bin/Lumora.exe
        else
            echo "No display: Lumora runs on a virtual screen (Xvfb, 1280x1024) that nothing shows."
            echo "Press Ctrl+C to end it."
            start_virtual_screen
            build/bin/Lumora.exe
        fi
        ;;
    test)
        write_suite_fonts build/suite-fonts
        export FONTCONFIG_FILE="$PWD/build/suite-fonts/fonts.conf"
        cd build
        ctest --output-on-failure --no-tests=error -j "$(nproc)"
        ;;
    fuzz)
        # clang with libFuzzer and the address sanitizer's run-time, of the same version.
        install_missing clang
        version="$(clang -dumpversion)"
        install_missing "libclang-rt-${version%%.*}-dev"
        cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=NOTICE
        targets=(JpegDecode_fuzz BmpRead_fuzz PeIcons_fuzz PageProducer_fuzz RegistryText_fuzz IniText_fuzz
                 pascal_source_fuzz album_fuzz)
        cmake --build build-fuzz --target "${targets[@]}" fuzz_seeds
        corpus=build-fuzz/corpus
        # Small valid files to start from: pictures, programs with icons, the album template. The album
        # target fills its empty folder with valid albums itself.
        build-fuzz/fuzz/fuzz_seeds "$corpus"
        mkdir -p "$corpus/html" "$corpus/reg" "$corpus/ini" "$corpus/pas" "$corpus/album" build-fuzz/logs \
            build-fuzz/faults
        cp lumora/templet.htm "$corpus/html/"
        fuzz() {
            local target=$1 folder=$2 log="build-fuzz/logs/$1.log"
            shift 2
            echo "$target: ${seconds} s on $corpus/$folder (log: $log)"
            if ! "build-fuzz/fuzz/$target" "$corpus/$folder" -max_total_time="$seconds" -rss_limit_mb=4096 \
                    -artifact_prefix=build-fuzz/faults/ "$@" >"$log" 2>&1; then
                tail -n 40 "$log"
                echo "$target found a fault; the input that shows it is in build-fuzz/faults/" >&2
                exit 1
            fi
            grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/  /' || true
        }
        fuzz JpegDecode_fuzz jpeg
        fuzz BmpRead_fuzz bmp
        fuzz PeIcons_fuzz pe
        fuzz PageProducer_fuzz html
        fuzz RegistryText_fuzz reg
        fuzz IniText_fuzz ini
        fuzz pascal_source_fuzz pas -dict=highlighter/fuzz/pascal.dict
        fuzz album_fuzz album
        echo "No faults found."
        ;;
esac
