#!/bin/sh
# Makes the GIF benchmark's default pictures with ImageMagick: noisy 256-colour "photographs"
# (plasma with Gaussian noise, dithered to 256 colours) and flat artwork (a few shapes in
# eight colours, no dithering), at the screen's size, larger than the screen, and wide but
# screen-high (every row of which the 320x200 screen shows). Beside them the pictures on which
# the fixed cost of a call or the cost of each short code shows: a logo of a few hundred
# colours in large flat areas (a radial gradient behind flat shapes, not dithered), the same
# logo interlaced and narrow, and tiny, and pure noise, whose codes are almost all one or two
# pixels long.
#   bench/make_pictures.sh OUT_DIR
set -eu
out=${1:?usage: make_pictures.sh OUT_DIR}
if ! command -v convert >/dev/null 2>&1; then
  echo "make_pictures.sh: ImageMagick's convert is missing; tools/setup.sh installs it" >&2
  exit 1
fi
mkdir -p "$out"

photo() {  # WIDTH HEIGHT NAME
  convert -size "$1x$2" -seed 21 plasma:fractal -seed 22 +noise Gaussian -colors 256 \
    GIF87:"$out/$3.gif"
}

art() {  # WIDTH HEIGHT NAME
  w=$1 h=$2
  convert -size "${w}x${h}" xc:'#f0e8d0' +antialias \
    -fill '#204080' -draw "rectangle $((w / 16)),$((h / 20)) $((w * 9 / 16)),$((h * 2 / 3))" \
    -fill '#c03020' -draw "circle $((w * 3 / 4)),$((h * 2 / 5)) $((w * 7 / 8)),$((h * 3 / 5))" \
    -fill '#208040' -draw "polygon $((w / 10)),$((h - 1)) $((w / 2)),$((h * 3 / 4)) $((w - 1)),$((h * 19 / 20))" \
    -fill black -draw "rectangle 0,$((h * 7 / 10)) $((w - 1)),$((h * 7 / 10 + h / 40))" \
    -colors 8 +dither GIF87:"$out/$3.gif"
}

logo() {  # WIDTH HEIGHT NAME [OPTION...]
  w=$1 h=$2 name=$3
  shift 3
  convert -size "${w}x${h}" radial-gradient:'#fff0b0-#102060' \
    -fill '#f4f0e4' -draw "rectangle 0,$((h * 3 / 4)) $((w - 1)),$((h - 1))" \
    -fill '#c02030' -draw "circle $((w / 3)),$((h / 2)) $((w / 3 + h / 4)),$((h / 2))" \
    -fill '#208050' -draw "roundrectangle $((w / 2)),$((h / 6)) $((w * 9 / 10)),$((h * 2 / 3)) $((w / 20)),$((w / 20))" \
    -fill '#101820' -draw "polygon $((w / 10)),$((h * 19 / 20)) $((w / 2)),$((h * 4 / 5)) $((w * 9 / 10)),$((h * 19 / 20))" \
    -colors 256 +dither "$@" GIF87:"$out/$name.gif"
}

noise() {  # WIDTH HEIGHT NAME: every pixel drawn at random from 256 colours
  convert -size "$1x$2" xc: -seed 23 +noise Random -colors 256 +dither GIF87:"$out/$3.gif"
}

photo 320 200 photo320
photo 1024 768 photo1024
photo 1600 200 photowide
art 320 200 art320
art 1024 768 art1024
art 1600 200 artwide
logo 320 200 logo320
logo 150 200 interlaced150 -interlace GIF
logo 70 46 tiny70
noise 320 200 noise320
touch "$out/.made"
