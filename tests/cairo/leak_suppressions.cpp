// Fontconfig keeps its configuration and font caches for the life of the
// process and frees them in no way a program can call safely while Pango's
// default font map holds them; LeakSanitizer would report them at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
