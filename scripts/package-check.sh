#!/usr/bin/env bash
# Checks vkrulers as the people who build on it get it:
#  1. builds it as a fresh machine or a packager would, with none of our
#     scripts' options: `cmake -S . -B plain -DCMAKE_BUILD_TYPE=Release` and
#     `cmake --build plain` (warnings are no errors there);
#  2. installs that build into a temporary prefix other than the one it was
#     configured for, builds examples/consumer against it with find_package and
#     once more with pkg-config alone, runs both, and runs the installed vkruler;
#  3. configures and builds the libraries alone, with every optional part off
#     and none of the other parts' packages to be found, installs them and
#     builds the example against them with pkg-config; and sees a part that is
#     on stop the configuration when its package is missing;
#  4. makes the Debian packages with cpack, checks their control data and
#     contents with dpkg-deb, and builds the example against their files;
# and checks the run paths of every ELF file of each build and installation
# (scripts/check-run-paths.sh): no empty or relative entry but $ORIGIN's.
# Uses its own build directories under build-package-check/ (or
# $VKRULERS_PACKAGE_BUILD_DIR); the script's arguments are further CMake
# options for steps 3 and 4.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_PACKAGE_BUILD_DIR:-$root/build-package-check}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vkrulers-package-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT

step() { printf '\npackage-check: %s\n' "$*"; }
fail() {
  printf 'package-check: FAILED: %s\n' "$*" >&2
  exit 1
}

# Runs the example program in directory $1 and checks the two files it writes.
run_example() {
  local dir=$1
  shift
  (cd "$dir" && "$@" ./rulers_demo out.png out.pdf) || fail "the example in $dir did not run"
  [[ "$(head -c 8 "$dir/out.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
    fail "$dir/out.png is no PNG file"
  [[ "$(head -c 5 "$dir/out.pdf")" == "%PDF-" ]] || fail "$dir/out.pdf is no PDF file"
  # The vertical ruler's scale runs from 0 to 250: its labels are on the page.
  pdftotext "$dir/out.pdf" - | grep -qx 120 || fail "$dir/out.pdf holds no ruler labels"
}

# Builds examples/consumer/main.cpp in directory $1 with nothing but the flags
# pkg-config gives for vkrulers-cairo from the tree installed in prefix $2, and
# runs it.
pkgconfig_example() {
  local dir=$1 prefix=$2 libdir flags
  libdir="$(dirname "$(find "$prefix" -name vkrulers.pc)")"
  flags="$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs vkrulers-cairo)" ||
    fail "pkg-config cannot read vkrulers-cairo.pc in $libdir"
  # The flags name the tree where it is now, not where it was configured for.
  for flag in $flags; do
    case "$flag" in
    -I* | -L*) [[ "$(realpath -m "${flag:2}")" != /usr/local/* ]] ||
      fail "vkrulers-cairo.pc in $libdir points at the configured prefix: $flag" ;;
    esac
  done
  mkdir -p "$dir"
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++20 -Wall -Wextra -Werror -o "$dir/rulers_demo" "$root/examples/consumer/main.cpp" $flags
  run_example "$dir" env LD_LIBRARY_PATH="$(dirname "$libdir")"
}

cmake_options=("$@")

# ------------------------------------------------- 1. a plain Release build
plain="$build_dir/plain"
step "building as a fresh machine does: cmake -DCMAKE_BUILD_TYPE=Release, no options, in $plain"
if [[ -f "$plain/CMakeCache.txt" ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$plain/CMakeCache.txt"; then
  rm -rf "$plain"
fi
cmake -S "$root" -B "$plain" -DCMAKE_BUILD_TYPE=Release >"$work/plain.log" ||
  { cat "$work/plain.log"; fail "the plain configuration failed"; }
grep -q "warnings are not errors" "$work/plain.log" || fail "the plain build makes warnings errors"
cmake --build "$plain" >"$work/plain-build.log" ||
  { tail -n 80 "$work/plain-build.log"; fail "the plain Release build failed"; }
run_paths() { "$root/scripts/check-run-paths.sh" "$@" || fail "a file in $* has an empty or relative run path entry"; }
run_paths "$plain"

# ----------------------------------------- 2. install elsewhere than configured
prefix="$work/prefix"
step "installing the plain build, configured for /usr/local, into $prefix"
grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr/local' "$plain/CMakeCache.txt" ||
  fail "the plain build is not configured for /usr/local"
cmake --install "$plain" --prefix "$prefix" >"$work/install.log"
run_paths "$prefix"

for header in vkrulers/VkRulers.h vkrulers/RulerClasses.h vcl/WinControl.h vcl/backends/CairoRender.h \
  vcl/backends/PdfPrinter.h vcl/backends/Recording.h vcl/Package.h vcl/Palette.h; do
  [[ -f "$prefix/include/$header" ]] || fail "the installed tree lacks the header $header"
done
# Only public headers: the private ones of the sources stay behind.
private="$(cd "$root" && find platform/src platform/packages rulers/src platform/backends/cairo gtk/src gtk/internal -path '*/include' -prune -o \
  -name '*.h' -printf '%f\n')"
for header in $private; do
  if find "$prefix/include" -name "$header" | grep -q .; then
    fail "the private header $header was installed"
  fi
done

step "building examples/consumer with find_package(vkrulers)"
cmake -S "$root/examples/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
found="$(sed -n 's/^vkrulers_DIR:PATH=//p' "$work/consumer/CMakeCache.txt")"
[[ "$found" == "$prefix"/* ]] || fail "find_package found vkrulers in $found, not in $prefix"
cmake --build "$work/consumer"
run_example "$work/consumer"
# A program that only draws rulers links nothing of the package subsystem.
if readelf -d "$work/consumer/rulers_demo" "$prefix"/lib/libvkrulers.so.1 "$prefix"/lib/libvkrulers-cairo.so.1 |
  grep -q 'NEEDED.*libvkrulers-packages'; then
  fail "the example, or a library it links, needs libvkrulers-packages"
fi

step "refusing a version that is not there"
mkdir -p "$work/version"
cat >"$work/version/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(version_check LANGUAGES CXX)
find_package(vkrulers 2.0 CONFIG QUIET)
if(vkrulers_FOUND)
  message(FATAL_ERROR "vkrulers 2.0 was found in ${vkrulers_DIR}")
endif()
find_package(vkrulers 1.0.0 EXACT CONFIG REQUIRED)
EOF
cmake -S "$work/version" -B "$work/version/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
  fail "find_package took a wrong version"

if [[ -f "$prefix/include/vkrulers-gtk/vkrulers-gtk.h" ]]; then
  step "building a program on vkrulers::gtk with find_package(vkrulers)"
  mkdir -p "$work/gtk-consumer"
  cat >"$work/gtk-consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(gtk_consumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(vkrulers 1.0 CONFIG REQUIRED)
if(NOT vkrulers_gtk_FOUND)
  message(FATAL_ERROR "find_package(vkrulers) found no vkrulers::gtk in ${vkrulers_DIR}")
endif()
add_executable(gtk_consumer main.cpp)
target_link_libraries(gtk_consumer PRIVATE vkrulers::gtk)
EOF
  cat >"$work/gtk-consumer/main.cpp" <<'EOF'
#include "vkrulers-gtk/vkrulers-gtk.hpp"
// A change through the hosted ruler is the widget's property.
int main() {
  if (!gtk_init_check()) return 2;
  GtkWidget* ruler = g_object_ref_sink(vk_hruler_new());
  vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).SetXMax(50);
  double max = 0;
  g_object_get(ruler, "x-max", &max, nullptr);
  g_object_unref(ruler);
  return max == 50 ? 0 : 1;
}
EOF
  cmake -S "$work/gtk-consumer" -B "$work/gtk-consumer/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
    fail "find_package(vkrulers) does not give vkrulers::gtk"
  cmake --build "$work/gtk-consumer/build"
  "$root/tests/gtk/with-xvfb.sh" "$work/gtk-consumer/build/gtk_consumer" || fail "the program on vkrulers::gtk fails"
fi

if [[ -f "$prefix/include/vkrulers-qt/VkHRuler.h" ]]; then
  plugin="$(find "$prefix" -name libvkrulers-designer.so -path '*/designer/*')"
  [[ -n "$plugin" ]] || fail "the installed tree has no designer plugin"
  step "building examples/qt/consumer on vkrulers::qt with find_package(vkrulers)"
  cmake -S "$root/examples/qt/consumer" -B "$work/qt-consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    >/dev/null || fail "find_package(vkrulers) does not give vkrulers::qt"
  cmake --build "$work/qt-consumer"
  QT_QPA_PLATFORM=offscreen "$work/qt-consumer/qt_consumer" "$work/qt.png" "$plugin" >"$work/qt-plugin.txt" ||
    fail "the program on vkrulers::qt fails"
  grep -qx "VkGraph: VkHRuler" "$work/qt-plugin.txt" && grep -qx "VkGraph: VkVRuler" "$work/qt-plugin.txt" ||
    fail "the installed designer plugin does not offer both rulers in VkGraph: $(cat "$work/qt-plugin.txt")"
  step "building the same program with pkg-config alone (vkrulers-qt6)"
  qt_pc="$(dirname "$(find "$prefix" -name vkrulers-qt6.pc)")"
  # Qt's libraries want position-independent code of the programs on them.
  # shellcheck disable=SC2046 # the flags are words
  g++ -std=c++20 -fPIC -Wall -Wextra -o "$work/qt-pkgconfig" "$root/examples/qt/consumer/main.cpp" \
    $(PKG_CONFIG_PATH="$qt_pc" pkg-config --cflags --libs vkrulers-qt6) ||
    fail "the program does not build with the flags of vkrulers-qt6.pc"
  LD_LIBRARY_PATH="$qt_pc/.." QT_QPA_PLATFORM=offscreen "$work/qt-pkgconfig" "$work/qt-pc.png" ||
    fail "the program built with pkg-config fails"
fi

step "building the example with pkg-config alone"
pkgconfig_example "$work/pkgconfig" "$prefix"

step "running the installed vkruler"
"$prefix/bin/vkruler" --help >/dev/null
"$prefix/bin/vkruler" render -o "$work/demo.png"
# Without a package file it loads the installed package.
"$prefix/bin/vkruler" palette | grep -q 'Page "VkGraph"' || fail "the installed vkruler finds no package"
# printers loads the CUPS module beside the installed libraries: with no
# scheduler there, it says which one it cannot reach, not that the module is missing.
if find "$prefix" -name vkruler-cups.so | grep -q .; then
  said="$(CUPS_SERVER=127.0.0.1:1 "$prefix/bin/vkruler" printers 2>&1 || true)"
  [[ "$said" == *"127.0.0.1:1"* && "$said" != *"CUPS module"* ]] ||
    fail "the installed vkruler cannot use its CUPS module: $said"
fi
subcommands="$("$prefix/bin/vkruler" --help |
  awk '/^Subcommands:$/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }')"
[[ -n "$subcommands" ]] || fail "vkruler --help lists no subcommands"
for sub in $subcommands; do
  gzip -dc "$prefix/share/man/man1/vkruler.1.gz" | grep -qF ".SS \"vkruler ${sub//-/\\-}\"" ||
    fail "the installed man page does not describe vkruler $sub"
done

# ------------------------------------------------------- 3. the libraries alone
libraries="$build_dir/libraries"
step "building the libraries alone, the other parts' packages out of reach, in $libraries"
# Each option off, and every package only another part needs hidden from
# find_package: the libraries need Cairo, Pango and fontconfig and no more.
hidden=()
for package in GTest CLI11 nlohmann_json benchmark Cups Qt6; do hidden+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON"); done
cmake -S "$root" -B "$libraries" -G Ninja -DVKRULERS_BUILD_GTK=OFF -DVKRULERS_BUILD_TOOLS=OFF \
  -DVKRULERS_BUILD_DESIGN=OFF -DVKRULERS_BUILD_TESTS=OFF -DVKRULERS_BUILD_BENCH=OFF "${hidden[@]}" "${cmake_options[@]}" \
  >"$work/libraries.log" || { cat "$work/libraries.log"; fail "the library-only configuration failed"; }
for line in "vkruler .*off (VKRULERS_BUILD_TOOLS=OFF)" "man page vkruler.1 .*off (it needs VKRULERS_BUILD_TOOLS" \
  "vkdesign .*off (it needs VKRULERS_BUILD_GTK" "tests .*off (it needs VKRULERS_BUILD_TOOLS" \
  "GTK 4 widgets .*off (VKRULERS_BUILD_GTK=OFF)" "introspection data .*off (it needs VKRULERS_BUILD_GTK" \
  "benchmarks .*off (VKRULERS_BUILD_BENCH=OFF)" "CUPS printer .*off (VKRULERS_BUILD_CUPS=OFF)" \
  "Qt 6 widgets .*off (it needs VKRULERS_BUILD_TOOLS" "Cairo backend .*on"; do
  grep -q -- "-- *$line" "$work/libraries.log" || fail "the configuration summary does not say: $line"
done
cmake --build "$libraries"
cmake --install "$libraries" --prefix "$work/libraries" >/dev/null
run_paths "$libraries" "$work/libraries"
[[ ! -e "$work/libraries/bin" ]] || fail "the library-only build installed programs: $(ls "$work/libraries/bin")"
pkgconfig_example "$work/libraries-pkgconfig" "$work/libraries"

step "stopping when a part that is on misses its package"
if cmake -S "$root" -B "$work/missing" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON \
  >"$work/missing.log" 2>&1; then
  fail "the configuration went on without CLI11 for vkruler"
fi
if ! grep -q "VKRULERS_BUILD_TOOLS is ON, but the CMake package CLI11 was not found" "$work/missing.log" ||
  ! grep -q "libcli11-dev" "$work/missing.log"; then
  cat "$work/missing.log"
  fail "the configuration without CLI11 does not say what is missing"
fi

# ----------------------------------------------------------- 4. Debian packages
step "making the Debian packages"
debian="$build_dir/debian"
cmake -S "$root" -B "$debian" -G Ninja -DVKRULERS_BUILD_TESTS=OFF -DVKRULERS_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "${cmake_options[@]}" >/dev/null
cmake --build "$debian"
(cd "$debian" && cpack -G DEB -B "$work/deb" >/dev/null)
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
runtime="$work/deb/vkrulers_1.0.0_$arch.deb"
dev="$work/deb/vkrulers-dev_1.0.0_$arch.deb"
[[ -f "$runtime" && -f "$dev" ]] || fail "cpack made $(ls "$work/deb"), not vkrulers and vkrulers-dev"

# Field $2 of the package $1's control data.
field() { dpkg-deb --field "$1" "$2"; }
dpkg-deb --info "$runtime"
dpkg-deb --info "$dev"
[[ "$(field "$runtime" Version)" == 1.0.0 ]] || fail "vkrulers has version $(field "$runtime" Version)"
for dependency in libc6 libstdc++6 libcairo2 libpango-1.0-0 libpangocairo-1.0-0; do
  field "$runtime" Depends | grep -q "\b$dependency\b" ||
    fail "vkrulers does not depend on $dependency: $(field "$runtime" Depends)"
done
if field "$runtime" Depends | grep -q gtk; then fail "vkrulers depends on GTK: $(field "$runtime" Depends)"; fi
for dependency in "vkrulers (= 1.0.0)" libcairo2-dev; do
  field "$dev" Depends | grep -qF "$dependency" ||
    fail "vkrulers-dev does not depend on $dependency: $(field "$dev" Depends)"
done

# Fails unless package $1 depends on each of the further arguments.
depends_on() {
  local package=$1 dependency
  shift
  for dependency in "$@"; do
    field "$package" Depends | grep -qF "$dependency" ||
      fail "$(field "$package" Package) does not depend on $dependency: $(field "$package" Depends)"
  done
}

# The paths of package $1, one a line, without the leading "./".
contents() { dpkg-deb --contents "$1" | sed 's/ -> .*//' | awk '{ print $NF }' | sed 's|^\./||'; }
contents "$runtime" >"$work/runtime.txt"
contents "$dev" >"$work/dev.txt"
cat "$work/runtime.txt" "$work/dev.txt"
expect() {
  grep -qx "$2" "$work/$1.txt" || fail "the package $1 lacks $2"
}
expect runtime "usr/lib/$multiarch/libvkrulers.so.1.0.0"
expect runtime "usr/lib/$multiarch/libvkrulers-platform.so.1.0.0"
expect runtime "usr/lib/$multiarch/libvkrulers-cairo.so.1.0.0"
expect runtime "usr/lib/$multiarch/libvkrulers-packages.so.1.0.0"
expect runtime "usr/lib/$multiarch/vkrulers/vkrulerspkg.so"
expect runtime "usr/lib/$multiarch/vkrulers/vkruler-cups.so"
expect runtime usr/bin/vkruler
expect runtime usr/share/man/man1/vkruler.1.gz
expect dev usr/include/vkrulers/VkRulers.h
expect dev usr/include/vcl/Control.h
expect dev "usr/lib/$multiarch/libvkrulers.so"
expect dev "usr/lib/$multiarch/cmake/vkrulers/vkrulersConfig.cmake"
expect dev "usr/lib/$multiarch/cmake/vkrulers/vkrulersConfigVersion.cmake"
expect dev "usr/lib/$multiarch/pkgconfig/vkrulers.pc"
expect dev "usr/lib/$multiarch/pkgconfig/vkrulers-packages.pc"
if grep -q '^usr/include/' "$work/runtime.txt"; then fail "vkrulers holds headers"; fi
# The design program, when it was built, comes in a package of its own.
design="$work/deb/vkdesign_1.0.0_$arch.deb"
if [[ -f "$design" ]]; then
  dpkg-deb --info "$design"
  field "$design" Depends | grep -qF "vkrulers (= 1.0.0)" || fail "vkdesign does not depend on vkrulers"
  contents "$design" | grep -qx usr/bin/vkdesign || fail "the package vkdesign lacks usr/bin/vkdesign"
  # Built with the CUPS printer, it prints through its module.
  if grep -q vkdesign-cups "$debian/build.ninja"; then
    contents "$design" | grep -qx "usr/lib/$multiarch/vkrulers/vkdesign-cups.so" ||
      fail "the package vkdesign lacks its CUPS module"
  fi
fi

step "building the example against the Debian packages' files"
dpkg-deb -x "$runtime" "$work/root"
dpkg-deb -x "$dev" "$work/root"
run_paths "$debian" "$work/root"
if find "$work/root" -type f \( -perm -u+x -o -name '*.so*' \) -exec readelf -d {} + 2>/dev/null |
  grep -qi 'R\(UN\)\?PATH'; then
  fail "files for /usr carry a run path"
fi
step "building the example with pkg-config alone against the Debian packages' files"
pkgconfig_example "$work/deb-pkgconfig" "$work/root/usr"
# The package is sealed after stripping, and the packaged vkruler loads it
# through the probe beside its platform library.
package="$work/root/usr/lib/$multiarch/vkrulers/vkrulerspkg.so"
[[ "$(tail -c 24 "$package" | head -c 8)" == VKPKSEAL ]] || fail "the packaged vkrulerspkg.so is not sealed"
LD_LIBRARY_PATH="$work/root/usr/lib/$multiarch" "$work/root/usr/bin/vkruler" palette "$package" |
  grep -q 'Page "VkGraph"' || fail "the packaged vkruler cannot load the packaged vkrulerspkg.so"
cmake -S "$root/examples/consumer" -B "$work/consumer-deb" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" >/dev/null
cmake --build "$work/consumer-deb"
run_example "$work/consumer-deb"

# The GTK widgets, when they were built: their three packages, and the C
# example built with pkg-config and the Python one run from their files.
gtk="$work/deb/vkrulers-gtk_1.0.0_$arch.deb"
if [[ -f "$gtk" ]]; then
  step "checking the packages of the GTK widgets"
  gtkdev="$work/deb/vkrulers-gtk-dev_1.0.0_$arch.deb"
  typelib="$work/deb/gir1.2-vkrulers-1.0_1.0.0_$arch.deb"
  [[ -f "$gtkdev" && -f "$typelib" ]] || fail "cpack made $(ls "$work/deb"), without vkrulers-gtk-dev and gir1.2-vkrulers-1.0"
  depends_on "$gtk" "vkrulers (= 1.0.0)" libgtk-4-1
  depends_on "$typelib" "vkrulers-gtk (= 1.0.0)"
  contents "$gtk" >"$work/gtk.txt"
  contents "$gtkdev" >"$work/gtkdev.txt"
  contents "$typelib" >"$work/typelib.txt"
  expect gtk "usr/lib/$multiarch/libvkrulers-gtk.so.1.0.0"
  expect gtkdev usr/include/vkrulers-gtk/vkrulers-gtk.h
  expect gtkdev "usr/lib/$multiarch/pkgconfig/vkrulers-gtk4.pc"
  expect gtkdev "usr/lib/$multiarch/cmake/vkrulers/vkrulersGtkTargets.cmake"
  expect gtkdev usr/share/gir-1.0/VkRulers-1.0.gir
  expect typelib "usr/lib/$multiarch/girepository-1.0/VkRulers-1.0.typelib"
  for package in "$gtk" "$gtkdev" "$typelib"; do dpkg-deb -x "$package" "$work/root"; done
  run_paths "$work/root"
  # vkrulers-gtk4.pc is relocatable: it finds the files where they were unpacked.
  flags="$(PKG_CONFIG_PATH="$work/root/usr/lib/$multiarch/pkgconfig" pkg-config --cflags --libs vkrulers-gtk4)" ||
    fail "pkg-config cannot read vkrulers-gtk4.pc"
  # A C program links with the widgets' library alone; the libraries under it are private.
  case " $flags " in *" -lvkrulers-cairo "* | *" -lvkrulers "* | *" -lvkrulers-platform "*)
    fail "vkrulers-gtk4.pc puts the private libraries on the program's link line: $flags" ;;
  esac
  # shellcheck disable=SC2086 # the flags are words
  gcc -Wall -Wextra -Werror -o "$work/gtk-example" "$root/examples/gtk/rulers.c" $flags \
    -Wl,-rpath-link,"$work/root/usr/lib/$multiarch" ||
    fail "the C example does not build against the packages' files"
  LD_LIBRARY_PATH="$work/root/usr/lib/$multiarch" "$root/tests/gtk/with-xvfb.sh" "$work/gtk-example" --quit-after 500 ||
    fail "the C example built against the packages does not run"
  GI_TYPELIB_PATH="$work/root/usr/lib/$multiarch/girepository-1.0" LD_LIBRARY_PATH="$work/root/usr/lib/$multiarch" \
    "$root/tests/gtk/with-xvfb.sh" /usr/bin/python3 "$root/examples/python/rulers.py" --quit-after 500 ||
    fail "the Python example does not run from the packages' typelib"
fi

# The Qt widgets, when they were built: their three packages, and the
# consumer built against their files with pkg-config.
qt="$work/deb/vkrulers-qt_1.0.0_$arch.deb"
if [[ -f "$qt" ]]; then
  step "checking the packages of the Qt widgets"
  qtdev="$work/deb/vkrulers-qt-dev_1.0.0_$arch.deb"
  qtdesigner="$work/deb/vkrulers-qt-designer_1.0.0_$arch.deb"
  [[ -f "$qtdev" && -f "$qtdesigner" ]] || fail "cpack made $(ls "$work/deb"), without vkrulers-qt-dev and vkrulers-qt-designer"
  depends_on "$qt" "vkrulers (= 1.0.0)" libqt6widgets6
  depends_on "$qtdesigner" "vkrulers-qt (= 1.0.0)"
  if field "$runtime" Depends | grep -qi qt; then fail "vkrulers depends on Qt: $(field "$runtime" Depends)"; fi
  contents "$qt" >"$work/qt.txt"
  contents "$qtdev" >"$work/qtdev.txt"
  contents "$qtdesigner" >"$work/qtdesigner.txt"
  expect qt "usr/lib/$multiarch/libvkrulers-qt.so.1.0.0"
  expect qtdev usr/include/vkrulers-qt/VkHRuler.h
  expect qtdev "usr/lib/$multiarch/pkgconfig/vkrulers-qt6.pc"
  expect qtdev "usr/lib/$multiarch/cmake/vkrulers/vkrulersQtTargets.cmake"
  expect qtdesigner "usr/lib/$multiarch/qt6/plugins/designer/libvkrulers-designer.so"
  for package in "$qt" "$qtdev" "$qtdesigner"; do dpkg-deb -x "$package" "$work/root"; done
  # shellcheck disable=SC2046 # the flags are words
  g++ -std=c++20 -fPIC -Wall -Wextra -o "$work/qt-deb" "$root/examples/qt/consumer/main.cpp" \
    $(PKG_CONFIG_PATH="$work/root/usr/lib/$multiarch/pkgconfig" pkg-config --cflags --libs vkrulers-qt6) \
    -Wl,-rpath-link,"$work/root/usr/lib/$multiarch" || fail "the Qt consumer does not build against the packages' files"
  LD_LIBRARY_PATH="$work/root/usr/lib/$multiarch" QT_QPA_PLATFORM=offscreen "$work/qt-deb" "$work/qt-deb.png" \
    "$work/root/usr/lib/$multiarch/qt6/plugins/designer/libvkrulers-designer.so" | grep -qx "VkGraph: VkHRuler" ||
    fail "the Qt consumer built against the packages does not run or load the plugin"
fi

step "all checks passed"
