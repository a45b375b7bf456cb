// Linked into every test and benchmark program.
//
// Fontconfig keeps the pointers inside its patterns as encoded offsets,
// which LeakSanitizer cannot follow, so the font data it holds for the whole
// process looks leaked. Only fontconfig's own allocations are excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Pango initialises fontconfig on a thread of its own and waits for it with
// GLib's locks, which ThreadSanitizer does not see; the accesses on both
// sides are inside fontconfig and GLib. Our own use of Pango is serialised
// by the text engine's lock, which ThreadSanitizer does see.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "called_from_lib:libfontconfig.so\n";
}
