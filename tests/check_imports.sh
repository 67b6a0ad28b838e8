#!/usr/bin/env bash
# Checks the import table of the .asi: only system DLLs, and from ScriptHookRDR2.dll exactly
# the hook's six decorated names. XInput is no import: the plugin loads it at run time
# (LoadLibraryA, GetProcAddress from KERNEL32), so that a system without it still loads the
# plugin. The calls that tell whether the game's window has the focus must be there.
set -euo pipefail
asi="$1"
objdump=x86_64-w64-mingw32-objdump
[ -f "$asi" ] || { echo "FAIL: $asi does not exist"; exit 1; }
table=$($objdump -p "$asi")

allowed='^(KERNEL32\.dll|USER32\.dll|WINMM\.dll|msvcrt\.dll|ScriptHookRDR2\.dll)$'
status=0
while read -r dll; do
  if [[ "${dll,,}" == xinput* ]]; then
    echo "FAIL: imports $dll, which must be loaded at run time (LoadLibraryA): without it the plugin would not load"
    status=1
  elif ! [[ "$dll" =~ $allowed ]]; then
    echo "FAIL: imports $dll, which is not a system DLL or the hook"
    status=1
  fi
done < <(echo "$table" | sed -n 's/^\s*DLL Name: //p')

hook=$(echo "$table" | awk '/DLL Name: ScriptHookRDR2.dll/{on=1; next} /DLL Name:/{on=0} on && NF==3 && $3 ~ /^\?/ {print $3}' | sort)
want=$(printf '%s\n' \
  '?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z' \
  '?scriptWait@@YAXK@Z' \
  '?nativeInit@@YAX_K@Z' \
  '?nativePush64@@YAX_K@Z' \
  '?nativeCall@@YAPEA_KXZ' \
  '?worldGetAllPeds@@YAHPEAHH@Z' | sort)
kernel=$(echo "$table" | awk '/DLL Name: KERNEL32.dll/{on=1; next} /DLL Name:/{on=0} on && NF==3 {print $3}')
for fn in LoadLibraryA GetProcAddress; do
  if ! grep -qx "$fn" <<<"$kernel"; then
    echo "FAIL: KERNEL32.dll $fn is not imported: the game controller's library cannot be loaded at run time"
    status=1
  fi
done
# Keys are read only while the game's window has the focus: the calls that tell it.
user=$(echo "$table" | awk '/DLL Name: USER32.dll/{on=1; next} /DLL Name:/{on=0} on && NF==3 {print $3}')
for fn in GetForegroundWindow GetWindowThreadProcessId; do
  if ! grep -qx "$fn" <<<"$user"; then
    echo "FAIL: USER32.dll $fn is not imported: keys would be read whichever window has the focus"
    status=1
  fi
done
if ! grep -qx GetCurrentProcessId <<<"$kernel"; then
  echo "FAIL: KERNEL32.dll GetCurrentProcessId is not imported: the focus cannot be told apart"
  status=1
fi
if [ "$hook" != "$want" ]; then
  echo "FAIL: ScriptHookRDR2.dll imports differ from the hook's six exports"
  diff <(echo "$want") <(echo "$hook") || true
  status=1
fi
[ $status -eq 0 ] && echo "import table OK: $(echo "$table" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
exit $status
