#!/usr/bin/env bash
# The reference check catches what it is there for: copies of natives.inc with one row doctored
# must fail with the row, the argument and both kinds; the real file, and a copy whose changes
# the reference allows, must pass.
# Usage: check_native_reference_selftest.sh NATIVES_INC REFERENCE_JSON_GZ [PYTHON]
set -euo pipefail
check="$(dirname "$0")/check_native_reference.py"
inc="$1" ref="$2" python="${3:-python3}"
if [ ! -f "$ref" ]; then
  echo "skipped: no reference data at $ref (set VX_NATIVE_REFERENCE to the natives database)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

expect() { # expect NAME pass|fail MESSAGE-PART [SED-EXPRESSION]
  local name="$1" want="$2" part="$3" edit="${4:-}" out rc=0
  cp "$inc" "$tmp/$name.inc"
  if [ -n "$edit" ]; then
    sed -i -e "$edit" "$tmp/$name.inc"
    if cmp -s "$inc" "$tmp/$name.inc"; then
      echo "FAIL: $name: the edit '$edit' changed nothing"; status=1; return
    fi
  fi
  out=$("$python" "$check" "$tmp/$name.inc" "$ref" 2>&1) || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $name: the check failed a sound file:"; echo "$out"; status=1
  elif [ "$want" = fail ] && [ $rc -ne 1 ]; then
    echo "FAIL: $name: the check passed a doctored file (exit $rc)"; echo "$out"; status=1
  elif ! grep -qF -- "$part" <<<"$out"; then
    echo "FAIL: $name: expected '$part' in:"; echo "$out"; status=1
  elif [ "$want" = fail ] && [ -n "$edit" ] && ! grep -qF -- "rows that disagree with the reference: 1 of" <<<"$out"; then
    echo "FAIL: $name: expected the one doctored row alone to disagree:"; echo "$out"; status=1
  else
    echo "ok: $name"
  fi
}

expect real pass "every one of the"
expect wrong-hash fail \
  "N_SET_VELOCITY 0x1C99BB7B6E96D16E: the reference has no native with this hash" \
  's/0x1C99BB7B6E96D16F/0x1C99BB7B6E96D16E/'
expect argument-too-many fail \
  'SET_ENTITY_VELOCITY: 5 arguments here ("IFFFF"), the reference has 4: (Entity entity, float x, float y, float z)' \
  's/N_SET_VELOCITY, *0x1C99BB7B6E96D16F, "I FFF"/N_SET_VELOCITY, 0x1C99BB7B6E96D16F, "I FFFF"/'
expect argument-too-few fail \
  'DETACH_ENTITY: 2 arguments here ("II"), the reference has 3: (Entity entity, BOOL' \
  's/N_DETACH, *0x64CDE9D6BF8ECAD3, "III"/N_DETACH, 0x64CDE9D6BF8ECAD3, "II"/'
expect float-for-int fail \
  'SET_ENTITY_VELOCITY: argument 0 is F (float) here, the reference has Entity entity (I)' \
  's/N_SET_VELOCITY, *0x1C99BB7B6E96D16F, "I FFF"/N_SET_VELOCITY, 0x1C99BB7B6E96D16F, "F FFF"/'
expect int-for-float fail \
  'SET_ENTITY_VELOCITY: argument 3 is I (int) here, the reference has float z (F)' \
  's/N_SET_VELOCITY, *0x1C99BB7B6E96D16F, "I FFF"/N_SET_VELOCITY, 0x1C99BB7B6E96D16F, "I FFI"/'
expect int-for-text fail \
  'SHAKE_GAMEPLAY_CAM: argument 0 is I (int) here, the reference has const char*' \
  's/N_SHAKE_CAM, *0xD9B31B4650520529, "TF"/N_SHAKE_CAM, 0xD9B31B4650520529, "IF"/'
expect int-for-address fail \
  'GET_SHAPE_TEST_RESULT: argument 2 is I (int) here, the reference has Vector3*' \
  's/N_PROBE_RESULT, *0xEDE8AC7C5108FB1D, "I AAAA"/N_PROBE_RESULT, 0xEDE8AC7C5108FB1D, "I AIAA"/'
expect text-for-address fail \
  'GET_SCREEN_RESOLUTION: argument 1 is T (text) here, the reference has int*' \
  's/N_SCREEN_RESOLUTION, *0x66773C92835D0909, "AA"/N_SCREEN_RESOLUTION, 0x66773C92835D0909, "AT"/'
expect any-takes-every-kind pass "every one of the" \
  's/N_PLAY_SOUND_FE, *0x67C540AA08E4A6F5, "TT II"/N_PLAY_SOUND_FE, 0x67C540AA08E4A6F5, "TT IF"/'
expect unreadable-row fail "a row this check cannot read" \
  's/NATIVE(N_DETACH, *0x64CDE9D6BF8ECAD3,/NATIVE(N_DETACH, 64CDE9D6BF8ECAD3,/'
exit $status
