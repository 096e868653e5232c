# Shared by install.sh and uninstall.sh: sets destdir and prefix (absolute, without a trailing '/'; an
# empty DESTDIR stays empty) and the manifest file that belongs to the pair. The manifests live in
# the build folder, or in $KV_INSTALL_MANIFESTS when set (the install test keeps them in its own folder).
manifest_key() {
  case "$1$2" in *"
"*) echo "DESTDIR and PREFIX may not hold a line feed" >&2; exit 2 ;; esac
  destdir=""
  [ -z "$1" ] || destdir="$(realpath -m -- "$1")"
  [ "$destdir" != "/" ] || destdir=""
  case "$2" in
    /*) prefix="$(realpath -m -- "$2")" ;;
    *) echo "PREFIX must be an absolute path: $2" >&2; exit 2 ;;
  esac
  [ "$prefix" != "/" ] || prefix=""
  key="$(printf 'destdir %s\nprefix %s\n' "$destdir" "$prefix" | sha256sum | cut -c1-16)"
  manifest_dir="${KV_INSTALL_MANIFESTS:-$build/install-manifests}"
  manifest="$manifest_dir/$key.txt"
}
