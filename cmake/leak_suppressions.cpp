// cairo and pango keep fontconfig patterns and configuration in process-wide font caches for
// the life of the process, in structures LeakSanitizer cannot always follow (whether it can
// depends on the state of the machine's font cache), so it may report them at exit. They are
// not ours to free; everything the project creates is released through its own handles.
// LeakSanitizer reads this hook when present; every sanitized program and library has it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
