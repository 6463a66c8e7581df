# Sourced by the build scripts: one compiler cache for every checkout and tree. Paths
# under the source folder ROOT are hashed relative to it, so a fresh clone or a worktree
# reuses what another one compiled; the test trees and the sanitized ones together take
# more than ccache's default 5 GB.
#
#   source scripts/compiler_cache.sh ROOT
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$1}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-40G}
