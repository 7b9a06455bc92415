# Sourced by the ES-module benchmarks (bench/archive_import_benchmark.sh, bench/folder_import_vs_node.sh).
# make_import_tree <dir> <packages> <modules> writes "type": "module" packages pkg0, pkg1... under
# <dir>/node_modules/, each with conditional "exports" and <modules> - 1 modules of its own that the package's
# index imports by relative path, so that resolution exercises package lookups, the exports map, package scopes
# and real paths, not only reads. Each index exports `value`, the sum of 1 to <modules> - 1.
make_import_tree() {
  local tree=$1 packages=$2 modules=$3 p m dir
  for ((p = 0; p < packages; p++)); do
    dir=$tree/node_modules/pkg$p
    mkdir -p "$dir/lib"
    printf '{"name": "pkg%d", "type": "module", "exports": {".": {"import": "./lib/index.js", "default": "./lib/index.js"}}}\n' \
      "$p" > "$dir/package.json"
    {
      for ((m = 1; m < modules; m++)); do echo "import { value as v$m } from './m$m.js';"; done
      printf 'export const value = 0'
      for ((m = 1; m < modules; m++)); do printf ' + v%d' "$m"; done
      echo ";"
    } > "$dir/lib/index.js"
    for ((m = 1; m < modules; m++)); do
      printf 'export const value = %d;\nexport const name = "pkg%d/m%d";\n' "$m" "$p" "$m" > "$dir/lib/m$m.js"
    done
  done
}
