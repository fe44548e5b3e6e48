#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Kestrova, but only
# when one of them is missing, so repeated runs cost nothing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  dpkg-dev file  # cpack -G DEB reads the shared libraries the program needs
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qttest
  libglib2.0-dev  # desktop entries: reading, the show rules and starting them
  xterm  # the terminal the launcher's desktop-entry checks start
  qml6-module-qtwebengine  # the launcher's browser tab and the backend's tool pages
  libx11-dev libxcb1-dev libxcb-shape0-dev libxcb-xinput-dev libsecret-1-dev libssl-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  fonts-dejavu-core fonts-noto-cjk
  xvfb xauth xdotool x11-utils dbus openbox xcompmgr imagemagick
  trayer  # a tray host under Xvfb, so the tour can use the tray icon and its menu
  libxtst-dev libxdamage-dev  # the whole-program benchmarks press keys and watch the screen
  python3
  unicode-data  # the Han readings the pinyin table is generated from
  gnome-keyring python3-dbus  # a Secret Service and a silent D-Bus peer for the secret store tests
  g++-mingw-w64-x86-64-posix wine64 doctest-dev  # the Windows layer, cross-compiled and tested under Wine
  python3-pocketsphinx pocketsphinx-en-us  # the backend's local speech recognition (English)
  espeak-ng  # speaks the sentences the voice tests recognise
  libquazip1-qt6-dev libpoppler-qt6-dev  # reading .docx and .pdf documents before they reach the model
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng  # screen and image text recognition
  libreoffice-writer-nogui  # PDF to Word, headless
  python3-openpyxl  # reading and writing .xlsx with the backend's interpreter
  qt6-image-formats-plugins ffmpeg  # WebP for the image tools; ffmpeg's compression path
  xclip xsel  # other X clients that own the clipboard in the clipboard tests
  poppler-utils  # pdftotext: the backend reads PDF documents added to the knowledge base
  python3-xlib python3-pil  # the backend records desktop workflows (X RECORD) with scaled screenshots
  python3-tk  # the small window the workflow recording tests click and type into
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo -n"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
