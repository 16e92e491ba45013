// cairo and pango keep fontconfig patterns in process-wide font caches for the life of the
// process, in structures LeakSanitizer cannot follow, so it reports them at exit. They are
// not ours to free; everything this module creates is released through its own handles.
// LeakSanitizer reads this hook when present; without a sanitizer nothing calls it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
