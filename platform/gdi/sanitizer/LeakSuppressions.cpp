// Linked into every test and benchmark program. Fontconfig keeps the
// pointers inside its patterns as encoded offsets, which LeakSanitizer
// cannot follow, so the font data it holds for the whole process looks
// leaked. Only fontconfig's own allocations are excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
