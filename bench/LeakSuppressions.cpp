// Fontconfig keeps its configuration and font caches for the life of the
// process; a bench built with the sanitizers would report them at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
