#!/usr/bin/env bash
# Checks the player package built by `make dist`: the zip's listing, and that what it holds
# is what the build and the generators make.
#   check_dist.sh ZIP ASI INI_TOOL SFX_TOOL
set -euo pipefail
zip=$(realpath "$1") asi=$(realpath "$2") ini_tool=$(realpath "$3") sfx_tool=$(realpath "$4")
[ -f "$zip" ] || { echo "FAIL: $zip does not exist (make dist)"; exit 1; }
name=$(basename "$zip" .zip)
status=0
fail() { echo "FAIL: $*"; status=1; }

sounds="vantorex_on combo_finisher xray_on heat_charge heat_vision freeze_breath clap_snap
thunderclap leap takeoff grab throw grab_slam"
want=$({
  printf '%s\n' "$name/" "$name/$name.asi" "$name/VantorexRDR.ini" "$name/README.txt" \
    "$name/vantorex-ini.exe" "$name/VantorexSFX/"
  for s in $sounds; do echo "$name/VantorexSFX/$s.wav"; done
} | sort)
have=$(zipinfo -1 "$zip" | sort)
if [ "$have" != "$want" ]; then
  fail "the zip's listing differs from the package's (< expected, > found)"
  diff <(echo "$want") <(echo "$have") || true
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unzip -q "$zip" -d "$tmp"
pkg=$tmp/$name

cmp -s "$pkg/$name.asi" "$asi" || fail "$name.asi in the zip is not the built $asi"

# The settings file: the generated default with Windows line ends, and clean to the checker.
"$ini_tool" default | sed 's/$/\r/' > "$tmp/expected.ini"
cmp -s "$pkg/VantorexRDR.ini" "$tmp/expected.ini" || fail "VantorexRDR.ini is not 'vantorex-ini default' with CRLF"
out=$("$ini_tool" check "$pkg/VantorexRDR.ini") || fail "vantorex-ini check rejects the packaged VantorexRDR.ini: $out"

# The wave files: exactly what the generator writes.
mkdir "$tmp/sfx"
"$sfx_tool" "$tmp/sfx" >/dev/null
for s in $sounds; do
  cmp -s "$pkg/VantorexSFX/$s.wav" "$tmp/sfx/$s.wav" || fail "VantorexSFX/$s.wav is not the generated one"
done

# The player's README: install steps, every key in effect by default, the debug keys and the
# report.
readme=$(tr -d '\r' < "$pkg/README.txt")
if grep -qE '@[A-Z]+@' <<<"$readme"; then fail "README.txt has an unfilled placeholder"; fi
"$ini_tool" keys > "$tmp/keys.txt"
while IFS= read -r line; do
  grep -qxF -- "$line" <<<"$readme" || fail "README.txt lacks the key line: $line"
done < "$tmp/keys.txt"
for text in "ScriptHookRDR2.dll" "VantorexRDR_diag.txt" "vantorex-ini check" "INI LOADED"; do
  grep -qF -- "$text" <<<"$readme" || fail "README.txt does not mention $text"
done
# Every power, and the panel, has its paragraph; none is promised for later.
for text in "  Flight (" "  Heat vision (" "  Freeze breath (" "  Super strength (" "  Grab and throw (" \
            "  Thunderclap (" "  X-ray vision (" "The panel on the left"; do
  grep -qF -- "$text" <<<"$readme" || fail "README.txt has no paragraph starting '$text'"
done
if grep -qiE 'later version|not yet|do nothing yet' <<<"$readme"; then fail "README.txt still promises a power for later"; fi

# vantorex-ini.exe runs on a player's machine as it is: no MinGW runtime DLLs.
dlls=$(x86_64-w64-mingw32-objdump -p "$pkg/vantorex-ini.exe" | sed -n 's/^\s*DLL Name: //p')
while read -r dll; do
  [[ "$dll" =~ ^(KERNEL32|msvcrt|USER32|ADVAPI32)\.dll$ ]] || fail "vantorex-ini.exe imports $dll"
done <<<"$dlls"

# The Windows build reads a file as the Linux build does (under Wine, when it is there).
if command -v wine >/dev/null; then
  printf '%s\r\n' 'heatrange=60' 'Invincible=true' 'HeatRange=45m' 'ClapAnim=two words' 'KeySuit=SHIFT' \
    'KeyGrab=E' 'MaxHealth=500' 'MaxHealth=900' "FlipDict=$(printf 'f%.0s' {1..70})" > "$tmp/mistakes.ini"
  cd "$tmp"
  "$ini_tool" check mistakes.ini > linux.txt || true
  WINEDEBUG=-all WINEPREFIX=$(cd "$(dirname "$ini_tool")" && pwd)/wineprefix \
    wine "$pkg/vantorex-ini.exe" check mistakes.ini </dev/null 2>/dev/null | tr -d '\r' > windows.txt || true
  grep -q ': 4 errors, ' linux.txt || fail "vantorex-ini check does not find the 4 errors of mistakes.ini"
  diff linux.txt windows.txt >/dev/null || {
    fail "vantorex-ini.exe under Wine reads mistakes.ini differently"
    diff linux.txt windows.txt || true
  }
  cd - >/dev/null
fi

[ $status -eq 0 ] && echo "package OK: $(zipinfo -1 "$zip" | wc -l) entries in $zip"
exit $status
