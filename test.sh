#!/bin/bash
# Installs what is missing, builds the three builds and runs every test:
# host unit tests, then the release artifacts (their manifests checked, a
# second build elsewhere compared byte for byte) and the end-to-end scenarios
# under Wine (the installer's among them).
# VERBOSE=1 shows every check of every scenario as it runs.
set -uo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

names=() results=() advice=()
total=15
n=0

banner() { printf '\n=== [%d/%d] %s\n' "$((++n))" "$total" "$1"; }
record() {  # record <name> <PASS|FAIL|SKIP> [what to do]
  names+=("$1")
  results+=("$2")
  [[ -z ${3:-} ]] || advice+=("$3")
}

summary() {
  printf '\n=== summary\n'
  local i failed=0
  for i in "${!names[@]}"; do
    printf '  %-28s %s\n' "${names[$i]}" "${results[$i]}"
    [[ ${results[$i]} == PASS ]] || failed=1
  done
  if ((failed)); then
    printf '\nFAILED.\n'
    local a
    for a in "${advice[@]}"; do printf '  - %s\n' "$a"; done
    exit 1
  fi
  printf '\nAll passed.\n'
  exit 0
}

failed_tests() {  # the names ctest recorded as failed in a build dir
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  [[ -f $log ]] && cut -d: -f2 "$log" | tr '\n' ' '
}

ctest_args=(--output-on-failure)
[[ ${VERBOSE:-0} == 1 ]] && ctest_args=(-V)

banner "dependencies (apt, only what is missing)"
if scripts/deps.sh </dev/null; then
  record dependencies PASS
else
  record dependencies FAIL "install the missing packages (see above), then run ./test.sh again"
  summary
fi

banner "layer check (includes follow the walls)"
if python3 scripts/check_layers.py; then
  record "layer check" PASS
else
  record "layer check" FAIL "an include crosses a wall (listed above); see the README's map of the folders"
fi

banner "READMEs (README.md's user part and README.txt agree)"
if python3 scripts/check_readmes.py; then
  record "READMEs" PASS
else
  record "READMEs" FAIL "say the version or switch named above in both README.md and packaging/README.txt"
fi

# Debian's own interpreter: apt's python3-yaml and python3-jsonschema are its.
banner "release checks (the comparison and the manifest checks find what they are for)"
if /usr/bin/python3 -m unittest discover -s tests/release; then
  record "release checks" PASS
else
  record "release checks" FAIL "a release check missed a fault (above);
    rerun: /usr/bin/python3 -m unittest discover -s tests/release -v"
fi

built=()
for b in host win64 win32; do
  banner "build $b"
  if scripts/build.sh "$b"; then
    record "build $b" PASS
    built+=("$b")
  else
    record "build $b" FAIL "fix the compile errors above; rebuild with: scripts/build.sh $b"
  fi
done
has_build() { [[ " ${built[*]} " == *" $1 "* ]]; }

banner "imports of Nimbrel.exe against the oldest Windows claimed"
exes=()
for b in win64 win32; do has_build "$b" && exes+=("build/$b/app/Nimbrel.exe"); done
if ((${#exes[@]} == 0)); then
  record "imports" SKIP "the import check did not run: the Windows builds failed"
elif scripts/check_imports.sh "${exes[@]}"; then
  record "imports" PASS
else
  record "imports" FAIL "an import is newer than the oldest Windows claimed, or unknown (see above);
    rerun: scripts/check_imports.sh ${exes[*]}   (the table: scripts/windows-imports.txt)"
fi

banner "host unit tests"
if ! has_build host; then
  record "host unit tests" SKIP "host unit tests did not run: the host build failed"
elif ctest --test-dir build/host "${ctest_args[@]}" -j 2; then
  record "host unit tests" PASS
else
  record "host unit tests" FAIL "unit tests failed: $(failed_tests build/host)
    rerun: ctest --test-dir build/host --output-on-failure -R <name>"
fi

banner "host unit tests under AddressSanitizer and UBSan"
if ! scripts/build.sh sanitize; then
  record "sanitized unit tests" FAIL "fix the compile errors above; rebuild with: scripts/build.sh sanitize"
elif ctest --test-dir build/sanitize "${ctest_args[@]}" -j 2; then
  record "sanitized unit tests" PASS
else
  record "sanitized unit tests" FAIL "a sanitizer or a test failed: $(failed_tests build/sanitize)
    rerun: ctest --test-dir build/sanitize --output-on-failure -R <name>"
fi

# ---- fuzzing the settings load: its own clang build, a bounded run ----
banner "fuzz the settings load (clang, libFuzzer, a bounded run)"
if ! scripts/build.sh fuzz; then
  record "fuzz settings load" FAIL "fix the compile errors above; rebuild with: scripts/build.sh fuzz"
elif ctest --test-dir build/fuzz "${ctest_args[@]}"; then
  record "fuzz settings load" PASS
else
  record "fuzz settings load" FAIL "the fuzz target found a fault; the input is in build/fuzz/tests/fuzz/crash-*
    replay it: build/fuzz/tests/fuzz/form_storage_fuzz <crash file>"
fi

# ---- the release artifacts: the installer scenario runs on them ----
package_ok=0
banner "package (zips, setup.exe, checksums, manifests in build/dist)"
if ! has_build win64 || ! has_build win32; then
  record "package" SKIP "nothing packaged: a Windows build failed"
elif scripts/package.sh; then
  record "package" PASS
  package_ok=1
else
  record "package" FAIL "packaging failed (see above); rerun: scripts/package.sh"
fi

banner "winget and Scoop manifests (schemas, hashes of the artifacts)"
if ((!package_ok)); then
  record "manifests" SKIP "the manifests were not checked: packaging did not succeed"
elif scripts/check_manifests.py build/dist; then
  record "manifests" PASS
else
  record "manifests" FAIL "a manifest does not validate or names a wrong hash (above);
    rerun: scripts/package.sh && scripts/check_manifests.py"
fi

banner "reproducible release (built again in another folder, every artifact compared)"
if ((!package_ok)); then
  record "reproducible" SKIP "reproducibility not checked: packaging did not succeed"
else
  repro_start=$SECONDS
  if scripts/check_reproducible.sh; then
    record "reproducible" PASS
  else
    record "reproducible" FAIL "the same source built in two folders gave different bytes (the file and
    first differing offset above); rerun: NIMBREL_KEEP_REBUILD=1 scripts/check_reproducible.sh"
  fi
  echo "--- the reproducibility check took $((SECONDS - repro_start)) s"
fi

banner "end-to-end scenarios (Wine, Xvfb)"
if ! has_build win64; then
  record "end-to-end scenarios" SKIP "scenarios did not run: the win64 build failed"
# A private Xvfb even where a display exists: the scenarios click by position.
elif E2E_XVFB=1 ctest --test-dir build/win64 -L e2e "${ctest_args[@]}"; then
  record "end-to-end scenarios" PASS
else
  record "end-to-end scenarios" FAIL "scenarios failed: $(failed_tests build/win64)
    logs and a failure screenshot: build/win64/e2e/runs/<scenario>/
    rerun one by hand: bash tests/e2e/scenario_<scenario>.sh"
fi

summary
