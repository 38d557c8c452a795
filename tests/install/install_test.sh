#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a point-of-sale
# developer would: builds the example of koltadr(3) once with pkg-config and
# once with find_package(koltadr), and runs both against the installed
# kolta-emulator.
#
#   install_test.sh CMAKE BUILD_DIR LIBDIR C_COMPILER MAN_PAGE
set -euo pipefail
cmake=$1
build=$2
libdir=$3
cc=$4
man_page=$5

work=$(mktemp -d)
emulator_pid=""
cleanup() {
    if [ -n "$emulator_pid" ]; then
        kill "$emulator_pid" 2>/dev/null || true
        wait "$emulator_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail=0
problem() {
    echo "FAILED: $*"
    fail=1
}

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log"
    exit 1
}
echo "== installed"
(cd "$prefix" && find . -type f -o -type l | sort)

# The files a developer looks for.
for f in include/koltadr.h "$libdir/libkoltadr.so" "$libdir/pkgconfig/koltadr.pc" \
    "$libdir/cmake/koltadr/koltadrConfig.cmake" \
    "$libdir/cmake/koltadr/koltadrConfigVersion.cmake" \
    share/man/man3/koltadr.3 share/doc/kolta/LICENSE bin/kolta-emulator; do
    [ -e "$prefix/$f" ] || problem "$f is not installed"
done
# Every program has its manual page.
for p in "$prefix"/bin/*; do
    [ -f "$prefix/share/man/man1/$(basename "$p").1" ] || problem "no manual page for $(basename "$p")"
done

# The SONAME carries the major version, and the development link points at it.
version=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion koltadr)
soname=$(readelf -d "$prefix/$libdir/libkoltadr.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = "libkoltadr.so.${version%%.*}" ] || problem "SONAME '$soname' for version $version"
[ -f "$prefix/$libdir/$soname" ] || problem "$soname is not installed"
# Nothing installed points back into the build tree.
if readelf -d "$prefix/$libdir/$soname" "$prefix"/bin/* | grep -Eq 'RPATH|RUNPATH'; then
    problem "an installed binary keeps a run path"
fi
if grep -rlF "$build" "$prefix/$libdir/pkgconfig" "$prefix/$libdir/cmake"; then
    problem "package files name the build tree"
fi

# The example program of the manual page, as a reader would copy it.
sed -n '/^Print the model of the printer/,/^\.fi/p' "$man_page" | sed '1,/^\.nf/d; /^\.fi/d' |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' >"$work/model.c"
grep -q CommunicationInit "$work/model.c" || { problem "no example in $man_page"; exit 1; }

echo "== pkg-config"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs koltadr)
echo "$flags"
"$cc" -std=c99 -Wall -Wextra -Werror "$work/model.c" -o "$work/model-pc" $flags \
    -Wl,-rpath,"$(pkg-config --variable=libdir koltadr)"

echo "== find_package"
mkdir "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(model C)
find_package(koltadr ${version%%.*} REQUIRED)
add_executable(model-cmake "$work/model.c")
target_link_libraries(model-cmake PRIVATE koltadr::koltadr)
EOF
CC="$cc" "$cmake" -S "$work/consumer" -B "$work/consumer/build" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer.log" 2>&1 &&
    "$cmake" --build "$work/consumer/build" >>"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; exit 1; }

# Both programs load the installed library, not the one in the build tree.
for program in "$work/model-pc" "$work/consumer/build/model-cmake"; do
    ldd "$program" | grep -F "libkoltadr" | grep -qF "$prefix/" ||
        problem "$(basename "$program") does not load the installed library: $(ldd "$program" | grep koltadr)"
done

echo "== against the installed emulator"
mkfifo "$work/emulator.out"
"$prefix/bin/kolta-emulator" --type 7 --version 2 --link "$work/com1" \
    >"$work/emulator.out" 2>"$work/emulator.err" &
emulator_pid=$!
exec 3<"$work/emulator.out"
ready=0
while read -r -t 60 -u 3 line; do
    [ "$line" = ready ] && { ready=1; break; }
done
[ "$ready" -eq 1 ] || { cat "$work/emulator.err"; echo "the emulator did not get ready"; exit 1; }

for program in "$work/model-pc" "$work/consumer/build/model-cmake"; do
    if out=$(KOLTA_COM1="$work/com1" timeout 60 "$program" 2>&1); then
        echo "$(basename "$program"): $out"
        [ "$out" = "Nowa drukarka fiskalna" ] || problem "$(basename "$program") printed '$out'"
    else
        problem "$(basename "$program") failed: $out"
    fi
done

[ "$fail" -eq 0 ] && echo "installed, linked and run"
exit "$fail"
