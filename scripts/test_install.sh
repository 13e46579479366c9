#!/usr/bin/env bash
# Checks what a user installs: the programs and their files installed with
# `cmake --install` into a temporary DESTDIR and used from there (engtool, the
# desktop entry, the manual pages, the bash completion, the icons); the Debian
# package that CPack makes (its control fields and contents, lintian, and the
# programs unpacked from it: it is never installed on this machine); and the
# Windows zip's listing.
#
#   scripts/test_install.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
#
# BUILD_DIR (default build/) must be a Linux build with its lexivane and
# engtool targets built: installing and CPack build nothing themselves (see
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY in CMakeLists.txt). The zip is looked at
# when WINDOWS_BUILD_DIR (default build-win/) holds one (cpack -G ZIP there).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
build=$(realpath "${1:-build}")
build_win=${2:-build-win}

work=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
export LC_ALL=C.UTF-8

# What an install puts under its prefix, and so what the package holds under
# /usr.
expected_files() {
  {
    printf '%s\n' bin/engtool bin/lexivane \
      share/applications/lexivane.desktop \
      share/bash-completion/completions/engtool \
      share/doc/lexivane/ENGTOOL.md share/doc/lexivane/README.md share/doc/lexivane/changelog.gz share/doc/lexivane/copyright \
      share/icons/hicolor/scalable/apps/lexivane.svg \
      share/man/man1/engtool.1.gz share/man/man1/lexivane.1.gz
    for size in 16 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x$size/apps/lexivane.png"
    done
  } | sort
}

# The programs at PREFIX: every library they need is found; engtool's --help
# names every command, and its dump of a small file is the expected text and
# builds back to the same bytes.
check_programs() {
  local prefix=$1 where=$2 dir="$work/road-$2"
  local program
  for program in lexivane engtool; do
    [ -x "$prefix/bin/$program" ] || fail "$where: bin/$program is not an executable"
    if ldd "$prefix/bin/$program" | grep -q 'not found'; then
      fail "$where: bin/$program lacks libraries: $(ldd "$prefix/bin/$program" | grep 'not found')"
    fi
  done
  mkdir -p "$dir"
  local engtool=$prefix/bin/engtool
  "$engtool" --help >"$dir/help.txt" || fail "$where: engtool --help failed"
  [ -n "$(help_commands "$dir/help.txt")" ] || fail "$where: engtool --help names no command"
  printf '\x06\x00\x08\x00\x09\x00A\x00\x00B\tC\xe9\x00' >"$dir/a.eng"
  printf '0000\tA\n0001\t\n0002\tB\\tC\xc3\xa9\n' >"$dir/expected.txt"
  "$engtool" dump "$dir/a.eng" >"$dir/dump.txt" || fail "$where: engtool dump failed"
  cmp -s "$dir/dump.txt" "$dir/expected.txt" || fail "$where: engtool dump wrote $(od -An -c "$dir/dump.txt")"
  "$engtool" build "$dir/dump.txt" "$dir/b.eng" || fail "$where: engtool build failed"
  cmp -s "$dir/a.eng" "$dir/b.eng" || fail "$where: engtool build did not give the file back"
  local said
  said=$("$engtool" --version) || fail "$where: engtool --version failed"
  [[ "$said" == *"$version"* ]] || fail "$where: engtool --version said '$said', not $version"
  echo "passed: the programs $where: libraries found, engtool --version and --help, dump and build"
}

# The commands that `engtool --help` shows, one a line.
help_commands() {
  sed -n 's/^[a-z: ]*engtool \([a-z][a-z-]*\).*/\1/p' "$1" | sort -u
}

echo "== cmake --install into a temporary DESTDIR"
dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log" ||
  fail "cmake --install: $(tail -5 "$work/install.log")"
prefix=$dest/usr
diff <(expected_files) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
  fail "cmake --install put other files than these (< expected, > installed)"
[ -z "$(find "$dest" -mindepth 1 -not -path "$prefix" -not -path "$prefix/*")" ] ||
  fail "cmake --install wrote outside its prefix"
echo "passed: cmake --install put exactly the expected files under DESTDIR and the prefix"
check_programs "$prefix" installed

# The desktop entry passes the validator and starts the installed program with
# the installed icon.
desktop=$prefix/share/applications/lexivane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate found the faults above"
grep -qx 'Exec=lexivane' "$desktop" || fail "the desktop entry does not start lexivane"
grep -qx 'Icon=lexivane' "$desktop" || fail "the desktop entry does not name the lexivane icon"
grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry does not say Terminal=false"
if grep -q -e '^MimeType=' -e '%[fFuU]' "$desktop"; then
  fail "the desktop entry offers files to a program that takes no arguments"
fi
echo "passed: desktop-file-validate, and the entry's program and icon"

# Every PNG icon is as large as its folder says.
for png in "$prefix"/share/icons/hicolor/*x*/apps/lexivane.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r -a ihdr <<<"$(od -An -tu1 -j16 -N8 "$png")"
  width=$(((ihdr[0] << 24) + (ihdr[1] << 16) + (ihdr[2] << 8) + ihdr[3]))
  height=$(((ihdr[4] << 24) + (ihdr[5] << 16) + (ihdr[6] << 8) + ihdr[7]))
  [ "${width}x$height" = "$size" ] || fail "the icon in $size is ${width}x$height"
done
echo "passed: each icon's size matches its folder"

# Both manual pages render without a warning, carry the version, and engtool's
# names every command that engtool --help shows.
for page in lexivane engtool; do
  file=$prefix/share/man/man1/$page.1.gz
  MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.err" ||
    fail "man -l $page.1.gz failed: $(cat "$work/$page.err")"
  [ ! -s "$work/$page.err" ] || fail "man warns about $page.1: $(cat "$work/$page.err")"
  grep -q "Lexivane $version" "$work/$page.txt" || fail "$page.1 does not show the version $version"
  if grep -q '@[A-Z_]*@' "$work/$page.txt"; then fail "$page.1 keeps an unreplaced @NAME@"; fi
  # man finds the page from the programs' folder on PATH, as for ~/.local.
  found=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w "$page") || fail "man -w $page found nothing"
  [ "$found" = "$file" ] || fail "man -w $page found $found, not the installed page"
done
while read -r command; do
  grep -q "engtool $command" "$work/engtool.txt" || fail "engtool.1 does not show the command $command"
done < <(help_commands "$work/road-installed/help.txt")
echo "passed: man --warnings -l renders both pages cleanly, with the version and every command; man finds them from PATH"

# The completion, found where bash-completion looks for it under the install
# prefix, completes commands and file names.
mkdir -p "$work/files" && touch "$work/files/fixture.eng" "$work/files/notes.txt"
complete_words() {
  # $1: the words typed so far, the last one being completed
  (cd "$work/files" && XDG_DATA_DIRS="$prefix/share" bash -c '
    set -u
    . /usr/share/bash-completion/bash_completion
    __load_completion engtool
    registered=$(complete -p engtool) || exit 3
    function=${registered##*-F }; function=${function%% *}
    read -r -a COMP_WORDS <<<"$1"
    [[ "$1" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$1; COMP_POINT=${#COMP_LINE}
    prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    "$function" engtool "${COMP_WORDS[COMP_CWORD]}" "$prev"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' complete "$1")
}
cases=(
  "engtool d|diff dump "
  "engtool du|dump "
  "engtool po-|po-export po-import "
  "engtool dump fix|fixture.eng "
  "engtool check |fixture.eng "
  "engtool build |fixture.eng notes.txt "
)
for case in "${cases[@]}"; do
  words=${case%%|*} expected=${case#*|}
  got=$(complete_words "$words") || fail "completing '$words' failed"
  [ "$got" = "$expected" ] || fail "completing '$words' gave '$got', not '$expected'"
done
all_commands=$(complete_words "engtool ")
while read -r command; do
  [[ " $all_commands" == *" $command "* ]] || fail "the completion does not offer the command $command"
done < <(help_commands "$work/road-installed/help.txt")
echo "passed: bash completion of commands and file names, from where the install put it"

echo "== The Debian package"
arch=$(dpkg --print-architecture)
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") ||
  fail "cpack -G DEB: $(tail -5 "$work/cpack.log")"
deb=$work/package/lexivane_${version}_$arch.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/package")"
field() { dpkg-deb -f "$deb" "$1"; }
fields=(
  "Package|lexivane"
  "Version|$version"
  "Architecture|$arch"
  "Section|editors"
  "Priority|optional"
  "Recommends|libgtk-3-0"
)
for case in "${fields[@]}"; do
  name=${case%%|*} expected=${case#*|}
  [ "$(field "$name")" = "$expected" ] || fail "the package's $name is '$(field "$name")', not '$expected'"
done
# dpkg-shlibdeps found what the programs link.
for library in libc6 libstdc++6 libfltk1.3 libgettextpo0 libx11-6 libatk1.0-0 libatk-bridge2.0-0; do
  [[ ", $(field Depends)," =~ ", $library"[\ ,] ]] || fail "the package does not depend on $library: $(field Depends)"
done
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "the package's maintainer has no address: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "the package has no long description"
dpkg-deb -c "$deb" >"$work/contents.txt"
diff <(expected_files | sed 's|^|usr/|') \
  <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents.txt" | sort) ||
  fail "the package holds other files than these (< expected, > packaged)"
awk '$2 != "root/root" { exit 1 }' "$work/contents.txt" || fail "the package has files not owned by root"
# Programs rwxr-xr-x, other files rw-r--r--, folders rwxr-xr-x.
awk '{ want = $1 ~ /^d/ || $6 ~ /\/bin\/[^/]+$/ ? "rwxr-xr-x" : "rw-r--r--" }
     substr($1, 2) != want { print "  " $1 " " $6; bad = 1 } END { exit bad }' "$work/contents.txt" >"$work/modes.txt" ||
  fail "the package has files or folders with other modes: $(cat "$work/modes.txt")"
echo "passed: the package's control fields, dependencies and contents"

# lintian: no errors; the warnings and notes that remain are shown.
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" >"$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian: $(cat "$work/lintian.txt")"
if [ -s "$work/lintian.txt" ]; then
  echo "lintian's remaining tags:"
  sed 's/^/  /' "$work/lintian.txt"
fi
echo "passed: lintian finds no error"

dpkg-deb -x "$deb" "$work/unpacked"
check_programs "$work/unpacked/usr" unpacked

echo "== The Windows zip"
zip=$build_win/lexivane-$version-win32.zip
if [ -f "$zip" ]; then
  unzip -l "$zip"
  top=lexivane-$version-win32
  diff <(printf '%s\n' "$top/README.txt" "$top/engtool.exe" "$top/lexivane.exe") \
    <(unzip -Z1 "$zip" | grep -v '/$' | sort) || fail "the zip holds other files than these"
  unzip -p "$zip" "$top/README.txt" >"$work/README.txt"
  if grep -q $'[^\r]$' "$work/README.txt" || grep -q $'^$' "$work/README.txt"; then
    fail "README.txt in the zip has a line that does not end in CR LF"
  fi
  grep -q "Lexivane $version" "$work/README.txt" || fail "README.txt in the zip does not show the version"
  echo "passed: the zip holds the two programs and a README.txt with CR LF line ends"
else
  echo "skipped: the Windows zip ($zip is not there; cpack -G ZIP in $build_win makes it)"
fi

echo "the install and package checks took $((SECONDS - started)) s"
