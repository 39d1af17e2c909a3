# Sourced by the Wine scripts. A 32-bit Windows program runs in a 32-bit
# Wine process, which only a kernel that starts 32-bit (i386) programs can
# run; some virtual machines' kernels do not. There the 32-bit cases are
# skipped (exit 77), not failed, and say why.
skip_unless_32bit_runs() {
  if ! bash "$(dirname "${BASH_SOURCE[0]}")/../../tools/runs-32bit.sh"; then
    echo "skipped: this machine's kernel does not start 32-bit (i386) programs, so 32-bit Wine cannot run"
    exit 77
  fi
}
