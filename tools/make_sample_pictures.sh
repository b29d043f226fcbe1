#!/bin/sh
# Makes the sample pictures with the project's own GIF writer.
#   tools/make_sample_pictures.sh BUILD_DIR
# BUILD_DIR is a configured build folder; the zavo-gifwrite target is built in it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: make_sample_pictures.sh BUILD_DIR}
cmake --build "$build" --target zavo-gifwrite
tool="$build/tools/zavo-gifwrite"
"$tool" splash "$root/samples/zavo.gif"
"$tool" bars "$root/samples/bars.gif"
"$tool" rings "$root/samples/rings.gif"
echo "wrote samples/zavo.gif samples/bars.gif samples/rings.gif"
