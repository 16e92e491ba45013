#!/usr/bin/env bash
# The device and the apps stand on one floor and neither on the other: the device program holds
# no toolkit, runtime or keyboard code, the in-app side includes nothing of the device's own, and
# nothing in platform/ reaches up into tools/.
#   layering_check.sh KT8_DEVICE_PROGRAM SOURCE_ROOT
set -euo pipefail
program=$1
root=$2
status=0

symbols=$(nm -C "$program")
for name in UIView UIApplication UIResponder UIKBKeyView UIKBKeyplaneView KeyboardPresenter NSObject objc_getClass \
    MSHookMessageEx loadSubstrateLibraries; do
  if grep -q "$name" <<<"$symbols"; then
    echo "$program holds $name" >&2
    status=1
  fi
done

if grep -rn '#include "platform/device/' "$root/platform/system" "$root/platform/uikit" "$root/platform/keyboard" \
    "$root/platform/foundation" "$root/platform/deviceimage" "$root/platform/wire"; then
  echo "the in-app side or the floor includes the device's own headers" >&2
  status=1
fi
if grep -rn '#include "tools/' "$root/platform"; then
  echo "platform/ includes tools/" >&2
  status=1
fi
exit $status
