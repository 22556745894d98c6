#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build ccache pkg-config
  # libraries
  # (libgl-dev: Qt's Gui package asks CMake for the OpenGL headers)
  qt6-base-dev qt6-base-dev-tools libgl-dev libcups2-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev zlib1g-dev libdeflate-dev
  libjpeg-dev libpng-dev libgif-dev libxlsxwriter-dev
  # the program's allocator
  libjemalloc-dev
  # the bidirectional algorithm that orders right-to-left text
  libicu-dev
  # fonts the layout is measured with ("Arial" and friends resolve to Liberation)
  fonts-liberation2 fonts-dejavu-core fontconfig
  # OpenType faces with CFF outlines ("Nimbus Sans", what "Helvetica" resolves
  # to), which the PDF export embeds differently from TrueType ones
  fonts-urw-base35
  # tests
  libgtest-dev libgmock-dev
  # outside programs that check what the project writes, and a display for screenshots
  libxml2-utils qpdf poppler-utils xvfb
  # Qt's own dialog texts in Russian, built into the program
  qt6-translations-l10n
  # the window tests: real key and mouse events, a window manager, screenshots
  xdotool openbox imagemagick x11-utils
  # the readers the picture exports are checked with: tiffdump and tiffinfo
  libtiff-tools
  # a reference compiler the script tests compare the PascalScript grammar with
  fp-compiler fp-units-base
  # the interpreter the script benchmark compares with
  lua5.4
  # the arithmetic the JScript and D++Ivoror expression tests compare with
  nodejs
  # a private print server the printing tests print into
  cups-daemon cups-client
  # the PDF writer the export benchmark compares with
  python3-reportlab
)

# `setup.sh test` adds the large readers only the tests need, so that
# `make run` stays light: the office suite that opens the table and text
# exports, the workbook reader, a mail server, the desktop mail hand-off and
# the tools that check the Debian package.
# `setup.sh fuzz` adds what the libFuzzer build needs.
case "${1:-}" in
  test)
    packages+=(libreoffice-calc-nogui libreoffice-writer-nogui python3-openpyxl unzip
               python3-aiosmtpd xdg-utils
               # the package checks: linting, the desktop's validators, file
               # types, the manual page and shell completion
               lintian desktop-file-utils appstream shared-mime-info man-db bash-completion
               # the certificate of the loopback mail server the TLS tests trust
               openssl)
    ;;
  fuzz)
    packages+=(clang libclang-rt-14-dev)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: run 'make setup' as root (or install them with apt-get) and try again." >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
