# Debian packages the project needs, installed when missing. Sourced by the
# run and test scripts.
LEXIVANE_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libx11-dev libatk1.0-dev libatk-bridge2.0-dev libglib2.0-dev
  xvfb xdotool x11-utils imagemagick fonts-dejavu-core
  xclip
  libgtk-3-0 dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi orca openbox
  tesseract-ocr tesseract-ocr-eng
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
  python3 clang-format
  gettext libgettextpo-dev git acl attr translate-toolkit
  dpkg-dev desktop-file-utils lintian man-db bash-completion unzip
)

install_missing_packages() {
  local missing=()
  for p in "${LEXIVANE_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
