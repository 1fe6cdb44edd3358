#!/usr/bin/env bash
# The test files of one folder are compiled together, several in one unit
# (tests/CMakeLists.txt). Two files that define a function of the same name
# for themselves would then overload each other without a word, so a call
# could reach the other file's function. This check fails on any function
# name defined at file level (in column 0) in two test files of one folder;
# the same name defined twice with the same parameters, a type or a variable
# would stop the compile anyway.
set -uo pipefail
cd "$(dirname "$0")/.."

fail=0
for dir in tests/*/ gui/tests/; do
    files=("$dir"*.cpp)
    [ -e "${files[0]}" ] || continue
    clashes=$(awk '
        FNR == 1 { file = FILENAME; sub(".*/", "", file) }
        /^[A-Za-z_]/ && !/^(namespace|using|struct|class|enum|union|typedef|template|return|if|for|while|switch|TEST|TYPED_TEST|INSTANTIATE|#)/ {
            line = $0
            sub(/\(.*/, "", line)                  # up to the parameters
            if (line == $0) next                   # no parameters on this line
            if (line ~ /[=;{"]/) next              # a variable or a statement
            n = split(line, w, /[^A-Za-z0-9_:~]+/)
            name = w[n] != "" ? w[n] : w[n - 1]
            if (name == "" || name ~ /^(operator|main)$/ || split(line, all, /[ \t*&>]+/) < 2) next
            if (!((name, file) in seen)) { seen[name, file] = 1; where[name] = where[name] " " file; count[name]++ }
        }
        END { for (n in count) if (count[n] > 1) print n ":" where[n] }' "${files[@]}")
    while IFS= read -r c; do
        [ -n "$c" ] || continue
        echo "check_test_names: ${dir%/}: a function defined in two files compiled together: $c" >&2
        fail=1
    done <<<"$clashes"
done
if [ "$fail" -ne 0 ]; then
    echo "check_test_names: give each file's helper a name of its own (or move a shared one to a fixture header)" >&2
    exit 1
fi
echo "check_test_names: ok"
