# Sourced by scripts/test and scripts/fuzz: how sanitizer builds run.
# Errors stop the program; leaks are reported (LeakSanitizer stays on) except
# the process-lifetime objects named in lsan.supp.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=${_root}/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=${_root}/scripts/lsan.supp:print_suppressions=0"
for _s in /usr/lib/llvm-14/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
  if [ -n "$_s" ] && [ -x "$_s" ]; then export ASAN_SYMBOLIZER_PATH="$_s"; break; fi
done
# GTK draws windows with its Cairo renderer here: its GL renderer loads
# Mesa's driver, which keeps allocations and is unloaded before the leak
# check can name it (so no suppression can match).
export GSK_RENDERER=cairo
unset _root _s
