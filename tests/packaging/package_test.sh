#!/usr/bin/env bash
# The Debian package as a user's machine gets it, checked without installing
# it: built with CPack from the build folder, listed and linted, unpacked into
# a temporary root and run headless there; the desktop entry, the AppStream
# record and the file types checked with the desktop's own tools, and the
# manual page against --help.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "package"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/vantor-protocol_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || fail "no package was written"

step "control fields"
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: vantor-protocol$' <<<"$info" || fail "package name: $info"
grep -q '^ Depends: .*fonts-liberation2' <<<"$info" || fail "the fonts are no dependency: $info"
grep -q '^ Depends: .*libqt6widgets6' <<<"$info" || fail "the shared libraries are no dependencies: $info"

step "contents"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/vantor-protocol \
            ./usr/share/applications/vantor-protocol.desktop \
            ./usr/share/mime/packages/vantor-protocol.xml \
            ./usr/share/metainfo/ru.vantor.Protocol.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/vantor-protocol.svg \
            ./usr/share/icons/hicolor/48x48/apps/vantor-protocol.png \
            ./usr/share/icons/hicolor/256x256/apps/vantor-protocol.png \
            ./usr/share/man/man1/vantor-protocol.1.gz \
            ./usr/share/bash-completion/completions/vantor-protocol \
            ./usr/share/doc/vantor-protocol/copyright \
            ./usr/share/doc/vantor-protocol/changelog.gz \
            ./usr/share/doc/vantor-protocol/examples/VantorProtocol.ini; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
if grep -E '^\./usr/(lib|include)/' <<<"$contents" | grep -v '^\./usr/lib/$' >/dev/null; then
  fail "the package carries build files: $(grep -E '^\./usr/(lib|include)/' <<<"$contents")"
fi

step "lintian"
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi

step "unpacked program runs headless"
dpkg-deb -x "$deb" "$work/root"
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/vantor-protocol" \
  "$work/root/usr/share/doc/vantor-protocol/examples/VantorProtocol.ini" \
  --export pdf --output "$work/protocol.pdf"
pdfinfo "$work/protocol.pdf" | grep -q '^Pages: *1$' || fail "the unpacked program wrote no one-page PDF"
pdftotext "$work/protocol.pdf" - | grep -q 'Протокол' || fail "the protocol has no title"

step "desktop entry and AppStream record"
desktop-file-validate "$work/root/usr/share/applications/vantor-protocol.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ru.vantor.Protocol.metainfo.xml" >/dev/null

step "file types by content"
mkdir -p "$work/xdg/mime/packages"
cp "$work/root/usr/share/mime/packages/vantor-protocol.xml" "$work/xdg/mime/packages/"
update-mime-database "$work/xdg/mime" >/dev/null 2>&1
# Without an extension only the root element can tell; with one, the name.
cp "$source/tests/data/prepared_pages/small.fp3" "$work/prepared"
cp "$source/tests/data/reports/small.fr3" "$work/report"
cp "$source/tests/data/prepared_pages/small.fp3" "$work/protocol.fp3"
for case in "prepared application/x-vantor-prepared-report" \
            "report application/x-vantor-report" \
            "protocol.fp3 application/x-vantor-prepared-report"; do
  read -r file expected <<<"$case"
  # A desktop session (here GNOME's tools) reads the shared MIME database.
  got=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg:/usr/share" \
        xdg-mime query filetype "$work/$file")
  [[ $got == "$expected"* ]] || fail "$file is \"$got\", not $expected"
done

step "manual page and --help name the same options"
help_options=$(QT_QPA_PLATFORM=offscreen "$build/app/vantor-protocol" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
man_options=$(zcat "$work/root/usr/share/man/man1/vantor-protocol.1.gz" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
if [[ $help_options != "$man_options" ]]; then
  diff <(echo "$help_options") <(echo "$man_options") | sed 's/^</only in --help:/; s/^>/only in the manual:/' >&2
  fail "--help and the manual page differ"
fi
MANWIDTH=80 man -l "$work/root/usr/share/man/man1/vantor-protocol.1.gz" >/dev/null 2>"$work/man.log"
[[ ! -s $work/man.log ]] || { cat "$work/man.log"; fail "the manual page has mistakes"; }

step "bash completion offers the options and the export formats"
completion=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  PATH="$2:$PATH"
  COMP_WORDS=(vantor-protocol --exp); COMP_CWORD=1; COMP_LINE="vantor-protocol --exp"; COMP_POINT=${#COMP_LINE}
  _vantor_protocol; echo "${COMPREPLY[*]}"
  COMP_WORDS=(vantor-protocol --export p); COMP_CWORD=2; COMP_LINE="vantor-protocol --export p"; COMP_POINT=${#COMP_LINE}
  _vantor_protocol; echo "${COMPREPLY[*]}"
' _ "$work/root/usr/share/bash-completion/completions/vantor-protocol" "$build/app")
grep -q -- '--export' <<<"$completion" || fail "completion of --exp: $completion"
grep -qw 'pdf' <<<"$completion" || fail "completion of the formats: $completion"

echo "package checks passed: $(basename "$deb")"
