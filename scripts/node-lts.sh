# Sourced by the scripts: the Node LTS that builds and tests the interface, with its own npm, kept in
# .toolchain/ (Debian 12's own Node is 18, too old for the build tools). scripts/install-deps brings it.
sorvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SORVANE_NODE_VERSION=24.23.0
SORVANE_NPM_VERSION=11.21.3
SORVANE_NODE_LINK="$sorvane_root/.toolchain/node"
SORVANE_NODE_BIN="$SORVANE_NODE_LINK/node_modules/.bin"
case $PATH in
  "$SORVANE_NODE_BIN":*) ;;
  *) export PATH="$SORVANE_NODE_BIN:$PATH" ;;
esac
