#!/usr/bin/env bash
# Checks the layering of the sources by their includes (run by test.sh before
# the build; fails with the offending lines):
#   - platform/ includes nothing of core/, kit/, the subsystems, app/, gui/;
#   - core/ includes nothing of the window layer (the platform headers of
#     windows, controls, message boxes and yielding listed in WINDOW below),
#     nothing of kit/, the subsystems, app/ or gui/;
#   - kit/ includes nothing of the subsystems, app/ or gui/;
#   - a subsystem folder includes no other subsystem folder (only itself,
#     kit/, core/ and platform/), nor app/ or gui/;
#   - a file of a subsystem whose pair (the .h and .cpp of one stem) names
#     no control type (a window or a kit base of windows, label, box, list,
#     button, picture, file list or serial port) is a plain-function file: it includes nothing of
#     the window layer and no kit/ header. register.cpp, which registers the
#     windows, is window code.
# app/ and gui/ may include everything.
set -uo pipefail
cd "$(dirname "$0")/.."

SUBSYSTEMS="display attributes spatial shapes digitise mapimages coords importers surfaces terrain stats population invasion likelihood instruments"
WINDOW='platform/(app|controls|form|picture|declare|filelist_trio|input_column|pickers|run_button|serial)\.h'
CONTROLS='\b([A-Za-z]*Form|Label|TextBox|CommandButton|ListBox|ComboBox|CheckBox|OptionButton|Frame|PictureBox|DirListBox|FileListBox|DriveListBox|FileListTrio|InputColumn|SerialPort)\b'

fail=0
report() {
    echo "check_layers: $1" >&2
    fail=1
}

# Lines `file:line:#include "dir/..."` of the given folder whose target folder
# matches the pattern.
includes() {
    local dir=$1 pattern=$2
    grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)" "$dir" 2>/dev/null
}

all_subsystems=$(echo "$SUBSYSTEMS" | tr ' ' '|')

# The window-layer and kit/ includes of the plain-function files of one
# subsystem folder, as `file:line:text`: a file whose pair (its .h and .cpp)
# names no control type outside comments. A source file without a header of
# its own (one part of a window split over several files) is judged with the
# headers of its folder that it includes. register.cpp is window code.
plain_function_includes() {
    local dir=$1 files=()
    for f in "$dir"/*.h "$dir"/*.cpp; do [ -f "$f" ] && files+=("$f"); done
    [ ${#files[@]} -gt 0 ] || return 0
    WINDOW="$WINDOW" CONTROLS="$CONTROLS" DIR="$dir" awk '
        BEGIN {
            inc = "^[[:space:]]*#[[:space:]]*include[[:space:]]+\""
            layer = inc "(" ENVIRON["WINDOW"] "|kit/)"
            own = inc ENVIRON["DIR"] "/[^\"]+\\.h\""
            # awk has no word boundary: the pattern without its \b, between
            # characters that cannot be part of a name.
            c = ENVIRON["CONTROLS"]
            gsub(/\\b/, "", c)
            controls = "(^|[^A-Za-z0-9_])" c "([^A-Za-z0-9_]|$)"
        }
        FNR == 1 { order[++n] = FILENAME; present[FILENAME] = 1 }
        {
            if ($0 ~ layer) bad[FILENAME] = bad[FILENAME] FILENAME ":" FNR ":" $0 "\n"
            if ($0 ~ own) {
                h = $0
                sub(/^[^"]*"/, "", h)
                sub(/".*/, "", h)
                owns[FILENAME] = owns[FILENAME] " " h
            }
            code = $0
            sub(/\/\/.*/, "", code)
            if (code ~ controls) names[FILENAME] = 1
        }
        END {
            for (i = 1; i <= n; i++) {
                f = order[i]
                if (!(f in bad) || f ~ /\/register\.cpp$/) continue
                stem = f
                sub(/\.[^.\/]*$/, "", stem)
                ok = (stem ".h") in names || (stem ".cpp") in names
                if (!((stem ".h") in present)) {
                    ok = ok || f in names
                    k = split(owns[f], hs, " ")
                    for (j = 1; j <= k; j++) if (hs[j] in names) ok = 1
                }
                if (!ok) printf "%s", bad[f]
            }
        }' "${files[@]}"
}

while IFS= read -r l; do report "platform includes an upper layer: $l"; done \
    < <(includes platform "core/|kit/|app/|gui/|($all_subsystems)/")
while IFS= read -r l; do report "core includes the window layer or an upper layer: $l"; done \
    < <(includes core "$WINDOW|kit/|app/|gui/|($all_subsystems)/")
while IFS= read -r l; do report "kit includes an upper layer: $l"; done \
    < <(includes kit "app/|gui/|($all_subsystems)/")

for s in $SUBSYSTEMS; do
    [ -d "$s" ] || continue
    others=$(echo "$SUBSYSTEMS" | tr ' ' '\n' | grep -vx "$s" | paste -sd'|')
    while IFS= read -r l; do report "subsystem $s includes another subsystem or an upper layer: $l"; done \
        < <(includes "$s" "app/|gui/|($others)/")
    while IFS= read -r l; do report "plain-function file includes the window layer: $l"; done \
        < <(plain_function_includes "$s")
done

if [ "$fail" -ne 0 ]; then
    echo "check_layers: the layering rules are in ARCHITECTURE.md (Layers)" >&2
    exit 1
fi
echo "check_layers: ok"
