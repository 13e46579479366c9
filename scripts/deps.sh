# Debian packages the project needs, installed when missing. Sourced by the
# run and test scripts: run.sh installs the first list, test.sh both.

# Building and running the editor and engtool: the compiler and CMake, FLTK on
# X11, ATK and its AT-SPI bridge over GLib, gettext's PO library (engtool), and
# GTK 3, whose file chooser the editor loads at run time; and what the Debian
# package made from that build needs (dpkg-shlibdeps, and file, through which
# CPack calls it), so that the README's package command works after run.sh.
LEXIVANE_RUN_PACKAGES=(
  g++ cmake make pkg-config
  libfltk1.3-dev libx11-dev libatk1.0-dev libatk-bridge2.0-dev libglib2.0-dev
  libgettextpo-dev
  libgtk-3-0 fonts-dejavu-core
  dpkg-dev file
)

# Everything else the tests use: GoogleTest and Google Benchmark, the X
# server and tools the window tests drive and read, the screen-reader stack,
# the mingw-w64 compilers and Wine, engtool's outside clients, and what checks
# the installed files and the Debian package.
LEXIVANE_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick
  xclip
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi orca openbox
  tesseract-ocr tesseract-ocr-eng
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
  python3 clang-format
  gettext git acl attr translate-toolkit
  desktop-file-utils lintian man-db bash-completion unzip
)

# install_missing_packages PACKAGE...: installs those not installed yet, with
# apt's own progress.
install_missing_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing ${#missing[@]} packages and what they need: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
