#!/usr/bin/env bash
# package_test.sh BUILD_DIR: packs the built tree with CPack's DEB generator
# into a scratch folder (nothing is built: the programs must be built
# already), unpacks the package with dpkg -x into a scratch root and checks
# that everything is where the desktop and man look for it, that the
# dependencies came from dpkg-shlibdeps and that the maintainer scripts are
# there. Exit status 77 (skipped) when dpkg-shlibdeps is not installed.
set -euo pipefail
build=$1

if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-shlibdeps (package dpkg-dev) is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$scratch/out/quillbox_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch/out"; exit 1; }

fail=0
check() {
  if "$@"; then echo "ok: $*"; else echo "FAILED: $*"; fail=1; fi
}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
check test -x "$root/usr/bin/quillbox"
check test -x "$root/usr/bin/quillbox-cli"
check test -f "$root/usr/share/applications/quillbox.desktop"
check test -f "$root/usr/share/mime/packages/quillbox.xml"
check test -f "$root/usr/share/metainfo/org.quillbox.QuillboxL.metainfo.xml"
for size in 48 64 128 256; do
  check test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/quillbox.png"
done
for program in quillbox quillbox-cli; do
  check test -f "$root/usr/share/man/man1/$program.1.gz"
  check grep -q "Quillbox L $version" <(zcat "$root/usr/share/man/man1/$program.1.gz")
done
check grep -q "Usage: quillbox-cli" <("$root/usr/bin/quillbox-cli" --help)
check grep -qx "quillbox-cli $version (Quillbox L V$version)" <("$root/usr/bin/quillbox-cli" --version)
check test -f "$root/usr/share/doc/quillbox/copyright"
check grep -q "^quillbox ($version)" <(zcat "$root/usr/share/doc/quillbox/changelog.gz")
for verb in encrypt decrypt; do
  for menu in kio/servicemenus/quillbox-$verb.desktop Thunar/sendto/quillbox-$verb.desktop \
    nemo/actions/quillbox-$verb.nemo_action file-manager/actions/quillbox-$verb.desktop; do
    check grep -q "quillbox --$verb %F" "$root/usr/share/$menu"
  done
done
check test -f "$root/usr/share/nautilus-python/extensions/quillbox.py"
check grep -qx "Suggests: python3-nautilus" <(dpkg-deb -f "$deb" Suggests | sed 's/^/Suggests: /')
check test -f "$root/usr/share/bash-completion/completions/quillbox-cli"
check test -f "$root/usr/share/zsh/vendor-completions/_quillbox-cli"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check grep -q "libc6" <<<"$depends"
check grep -q "libqt6widgets6" <<<"$depends"

dpkg-deb -e "$deb" "$scratch/control"
for script in postinst postrm; do
  check test -x "$scratch/control/$script"
  check grep -q update-mime-database "$scratch/control/$script"
  check grep -q update-desktop-database "$scratch/control/$script"
done
# Debian's own checker: any error or warning fails; where it is not
# installed the run says so.
if command -v lintian >/dev/null; then
  check lintian --fail-on error,warning "$deb"
else
  echo "lintian is not installed: its check was skipped"
fi
exit $fail
