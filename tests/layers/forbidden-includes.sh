#!/usr/bin/env bash
# Builds a small tree with one forbidden include of each kind and checks that
# check-layers.sh reports every one of them and accepts the allowed ones.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/core/{model,settings,midi,presets,engine,editor,plugin,resources} "$tree"/platform/gui
cat > "$tree/core/presets/Ok.cpp" <<'SRC'
#include "core/presets/BankStore.h"
#include "core/model/ProgramRecord.h"
#include "sys/Files.h"
SRC
cat > "$tree/core/editor/Ok.cpp" <<'SRC'
#include "core/engine/EditorEngine.h"
#include "core/resources/SkinLayout.h"
SRC
if ! out=$(bash "$check" "$tree"); then echo "allowed includes were refused:"; echo "$out"; exit 1; fi

echo '#include "core/engine/APlugin.h"' > "$tree/core/presets/Bad.cpp"
echo '  #  include "core/presets/BankStore.h"' > "$tree/core/model/Bad.h"
echo '#include "core/editor/uEditor.h"' > "$tree/core/engine/Bad.cpp"
echo '#include "core/resources/SkinLayout.h"' > "$tree/core/engine/Bad2.cpp"
echo '#include "../engine/APlugin.h"' > "$tree/core/midi/Bad.cpp"
echo '#include "core/model/Slots.h"' > "$tree/platform/gui/Bad.cpp"
echo '#include "sys/windows/WideText.h"' > "$tree/core/presets/Bad3.cpp"
echo '#include "core/engine/APlugin.h"' > "$tree/core/editor/Bad.cpp"
out=$(bash "$check" "$tree") && { echo "forbidden includes were accepted"; exit 1; }
for f in core/presets/Bad.cpp core/model/Bad.h core/engine/Bad.cpp core/engine/Bad2.cpp core/midi/Bad.cpp platform/gui/Bad.cpp core/presets/Bad3.cpp core/editor/Bad.cpp; do
  grep -q "$f" <<<"$out" || { echo "not reported: $f"; echo "$out"; exit 1; }
done
echo "every forbidden include was reported"
