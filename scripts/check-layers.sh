#!/usr/bin/env bash
# Checks the include rules between the layers of the source tree:
#
#   core/model    <- core/settings, core/midi, core/presets <- core/engine
#                 <- core/editor <- core/plugin
#   the editor sees the engine only through its interfaces (EditorEngine.h,
#   EditorLink.h) and the modulator's tables (LazyTables.h);
#   core/resources is used by the editor only; platform/ never includes core/;
#   no include climbs out of its folder with ".."; the system layer's
#   implementation headers (sys/common/, sys/posix/, sys/windows/) stay inside
#   platform/system.
#
# Usage: check-layers.sh [source root]   (default: the repository)
# Prints every forbidden include and exits 1 when there is one.
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2

# folder -> the core folders its files may include (itself always)
declare -A allowed=(
  [core/model]=""
  [core/settings]="core/model"
  [core/midi]="core/model core/settings"
  [core/presets]="core/model core/settings"
  [core/engine]="core/model core/settings core/midi core/presets"
  [core/resources]=""
  [core/editor]="core/model core/settings core/midi core/presets core/engine core/resources"
  [core/plugin]="core/model core/settings core/midi core/presets core/engine core/resources core/editor"
)

# The engine's headers the editor may include.
editor_engine_headers="core/engine/EditorEngine.h core/engine/EditorLink.h core/engine/LazyTables.h"

bad=0
report() { echo "$1: $2"; bad=1; }

# Every quoted include of the C++ files below a folder, as "file:line:text".
includes() { grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" 2>/dev/null; }

for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$hit")
    where=${hit%%:*}
    case "$target" in
      *..*) report "$where" "climbs out of its folder: $target"; continue ;;
      core/*) ;;
      *) continue ;;
    esac
    layer=$(cut -d/ -f1-2 <<<"$target")
    [ "$layer" = "$folder" ] && continue
    ok=0
    for a in ${allowed[$folder]}; do [ "$layer" = "$a" ] && ok=1; done
    [ $ok = 1 ] || report "$where" "$folder may not include $target"
    if [ $ok = 1 ] && [ "$folder" = core/editor ] && [ "$layer" = core/engine ]; then
      grep -qw -- "$target" <<<"$editor_engine_headers" \
        || report "$where" "the editor sees the engine through EditorEngine.h, not $target"
    fi
  done < <(includes "$folder")
done

if [ -d platform ]; then
  while IFS= read -r hit; do
    target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$hit")
    case "$target" in
      core/*|*../core/*) report "${hit%%:*}" "platform may not include $target" ;;
      *..*) report "${hit%%:*}" "climbs out of its folder: $target" ;;
    esac
  done < <(includes platform)
fi

# The system layer's implementations (common/, windows/, posix/) are its own:
# everyone else sees only the interface headers ("sys/<name>.h").
for folder in core platform tools tests; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    where=${hit%%:*}
    case "$where" in platform/system/*) continue ;; esac
    target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$hit")
    case "$target" in
      sys/common/*|sys/windows/*|sys/posix/*) report "$where" "only platform/system may include its implementation header $target" ;;
    esac
  done < <(includes "$folder")
done

[ $bad = 0 ] && echo "layers: every include follows the rules"
exit $bad
